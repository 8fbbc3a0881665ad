#pragma once

// The program's one working screen: the list of connections with the status
// line naming the active one, the buttons "Добавить", "Изменить" and
// "Удалить", and the editor panel shown over it to add or edit a connection.
// It owns the profile store and asks it for every rule of the profile folder.

#include "ui/CellViewInfo.h"
#include "ui/FlatButton.h"
#include "ui/TNotifyEvent.h"

#include <QByteArrayList>
#include <QColor>
#include <QModelIndex>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class TSysSchemeListManager;
class TfrEditScheme;
class TDataSource;
class FolderFollower;
class QPainter;
struct PointerWrite;
struct StoredProfile;
enum class SaveConflict;
namespace Ui { class TfrConnectionList; }

class TfrConnectionList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TfrConnectionList(QWidget *aowner = nullptr);
    ~TfrConnectionList() override;

    // The active profile's caption (or scheme name); both also note its server.
    QString getActiveScheme();
    QString getActiveSchemeName();

    // The profile that the last delete left active; empty when none was left.
    QString activeScheme;
    // The active profile's application server, as last read.
    QString activeAppServer;
    // For a host that embeds the screen and needs a way back.
    TNotifyEvent onBack;

    QColor Color() const { return color_; }
    void SetColor(const QColor &color) { color_ = color; }

    TfrEditScheme *EditPanel() const { return frEditScheme; }

public slots:
    void btAddConfigurationClick();
    void btEditConnectionClick();
    void btDeliteConnectionClick();
    void tvConnectionsCellDblClick(const QModelIndex &index);
    // The context menu of an entry (ConnectionMenu) and what it offers
    // besides the buttons: a new connection copied from the entry, and the
    // folder of the connections in the desktop's file manager.
    void tvConnectionsContextPopup(const QModelIndex &index, const QPoint &globalPos);
    void CopyConnectionClick();
    void OpenFolderClick();
    void btCancelClick();
    void Panel1Resize();
    void btAddConfigurationCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                      bool *AHandled);
    void btEditConnectionCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                    bool *AHandled);
    void btDeliteConnectionCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                      bool *AHandled);
    void btCancelCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo, bool *AHandled);
    void tvConnectionsColumn1CustomDrawCell(QObject *Sender, QPainter *ACanvas, CellViewInfo *AViewInfo, bool *ADone);

private:
    // What changed in the shared folder or the pointer meanwhile.
    void FollowProfiles(const QByteArrayList &names);
    void FollowFolder();
    void FollowPointer();

    void ShowEditor();
    void EditCurrent();
    void CopyCurrent();
    // The current record's profile as it is on disk now; when it cannot be
    // read the user is told and the list is renewed.
    std::optional<StoredProfile> LoadCurrent();
    void DeleteCurrent();
    void SchemeSaved(QObject *Sender);
    void SetStatus(const std::string &name);
    // The file of the catalogue's current record; empty on an empty list.
    std::string CurrentPath() const;
    // Whether the user lets a save go ahead despite `conflict`.
    bool AskAbout(SaveConflict conflict, const std::string &connectionName);
    // Tells the user when the pointer could not be written.
    void Report(const PointerWrite &pointer);

    std::unique_ptr<Ui::TfrConnectionList> ui;
    std::unique_ptr<TSysSchemeListManager> fsysSchemeListManager;
    TDataSource *dsConnections = nullptr;   // owned as a child object
    TfrEditScheme *frEditScheme = nullptr;  // owned as a child widget
    FolderFollower *follower_ = nullptr;    // owned as a child object
    QColor color_;
};
