#pragma once

// The connection list as the screen sets it up (fields, frame, the screen's
// cell hook), bound to the catalogue of a folder of generated profiles,
// 350×320, shown on the current Qt platform and scrolled so that the middle
// entry is current and at the top. Needs a QApplication.

#include "bench/TempFolder.h"
#include "store/sysSchemeListManager.h"
#include "ui/ConnectionsView.h"
#include "ui/TDataSource.h"

#include <QImage>
#include <QString>

#include <string>

class ListScene {
public:
    explicit ListScene(int count);
    ~ListScene();
    ListScene(const ListScene &) = delete;
    ListScene &operator=(const ListScene &) = delete;

    // Paints the viewport into an image: the entries, not the scroll bar
    // beside them, whose handle is drawn larger the fewer the entries.
    void PaintViewport();
    // Saves the last painting as <folder>/viewport-<count>.png.
    void SaveViewport(const QString &folder) const;

    // Another program changes one profile beside the middle entry on disk:
    // it comes, or, every other time, goes again.
    void ChangeOnDisk();
    // What the window does about it: the catalogue reads that one file again
    // and the view catches up, as the window's event loop would let it.
    void FollowChange();

    int RowCount() const { return source_.rowCount(); }
    // The entry at the top of the viewport.
    int TopRow() const;

private:
    int count_;
    TempFolder folder_;
    TSysSchemeListManager store_;
    TDataSource source_;
    ConnectionsView view_;
    QImage image_;
    std::string changing_;   // the file name of the profile that comes and goes
};
