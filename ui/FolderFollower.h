#pragma once

// Follows, for the window, the shared profile folder and the user's registry
// file: what another user, another window or the command line changes there
// reaches the list within a moment. The names that changed are gathered for
// a short while and handed over in one batch, so that a burst (an
// administrator copying thousands of profiles in) is read once, not file by
// file.

#include "platform/FolderWatch.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <set>
#include <string>

class QSocketNotifier;

class FolderFollower : public QObject {
    Q_OBJECT

public:
    FolderFollower(std::string profileFolder, std::string pointerFile, QObject *parent = nullptr);

    // While held (the editor panel is open), batches wait; let go, what
    // gathered meanwhile comes at once.
    void Hold(bool hold);

    // Up to this many names come one by one; more are read as a whole folder.
    static constexpr int kBurst = 256;

signals:
    // These entries of the profile folder (bare file names, as their bytes)
    // came, changed or went.
    void profilesChanged(const QByteArrayList &names);
    // Too much changed to tell, or the folder itself: read it all again.
    void folderChanged();
    // The registry file that holds the pointer was written.
    void pointerChanged();

private:
    void ReadChanges();
    void Deliver();
    // Watches the registry file's folder, or, until it is made (with the
    // first pointer ever written), the nearest folder above it that exists.
    void WatchPointerFolder();

    std::string profileFolder_;
    std::string pointerFolder_;
    std::string pointerName_;
    std::string pointerWatched_;   // pointerFolder_ or a folder above it
    FolderWatch watch_;
    QSocketNotifier *notifier_ = nullptr;   // owned as a child object
    QTimer batch_;
    QElapsedTimer gathering_;
    std::set<std::string> names_;
    bool everything_ = false;
    bool pointer_ = false;
    bool held_ = false;
    bool heardSinceLastLook_ = false;
};
