#include "bench/ListScene.h"

#include "bench/ProfileFolder.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>

ListScene::ListScene(int count)
    : count_(count),
      folder_("tolmar-bench-viewport"),
      store_("/opt/tolmar7/bin/tolmar7-connection-editor", folder_ / "profiles")
{
    ProfileFolder::Fill(folder_ / "profiles", count);
    source_.SetDataSet(store_.ConfigurationList());
    view_.setFrameShape(QFrame::NoFrame);
    view_.setProperty("line1Field", QStringLiteral("SchemeNameDisplay"));
    view_.setProperty("line2Field", QStringLiteral("ServAddr"));
    view_.setProperty("line3Field", QStringLiteral("EventPort"));
    view_.SetDataSource(&source_);
    // The screen paints every cell through its hook, the current entry in
    // the selection's colours.
    QObject::connect(&view_, &ConnectionsView::customDrawCell,
                     [](QObject *, QPainter *canvas, CellViewInfo *cell, bool *done) {
                         cell->Background = cell->Selected ? QColor(102, 153, 255) : QColor(229, 229, 229);
                         cell->TextColor = cell->Selected ? QColor(255, 255, 255) : QColor(0, 0, 0);
                         cell->Paint(*canvas);
                         *done = true;
                     });
    store_.GetDirectoryConfigurationListExt("");
    view_.resize(350, 320);
    view_.show();
    QApplication::processEvents();
    const int row = count / 2;
    source_.SetCurrentRow(row);
    view_.scrollTo(source_.index(row, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    image_ = QImage(view_.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Sorts right after the middle entry ("branch-05000.ini": "branch-05000b.ini").
    const std::string middle = ProfileFolder::ProfileName(row);
    changing_ = middle.substr(0, middle.find_last_of('.')) + "b.ini";
}

void ListScene::ChangeOnDisk()
{
    const std::string path = folder_ / ("profiles/" + changing_);
    if (FileSystem::FileExists(path))
        FileSystem::DeleteFile(path);
    else
        FileSystem::ReplaceFileAtomically(path, ProfileFolder::ProfileText(count_ / 2));
}

void ListScene::FollowChange()
{
    store_.RefreshProfiles({changing_});
    QApplication::processEvents();
}

ListScene::~ListScene()
{
    // The view lets go of the catalogue before the store frees it.
    source_.SetDataSet(nullptr);
}

void ListScene::PaintViewport()
{
    view_.viewport()->render(&image_);
}

void ListScene::SaveViewport(const QString &folder) const
{
    image_.save(QStringLiteral("%1/viewport-%2.png").arg(folder).arg(count_));
}

int ListScene::TopRow() const
{
    return view_.indexAt(QPoint(1, 1)).row();
}
