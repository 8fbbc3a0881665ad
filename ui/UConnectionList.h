#pragma once

// The program's one working screen: the list of connections with the status
// line naming the active one, the buttons "Добавить", "Изменить" and
// "Удалить", and the editor panel shown over it to add or edit a connection.
// It owns the profile store and is its only caller.

#include "ui/CellViewInfo.h"
#include "ui/FlatButton.h"
#include "ui/TNotifyEvent.h"

#include <QColor>
#include <QModelIndex>
#include <QWidget>

#include <memory>
#include <string>

class TSysSchemeListManager;
class TfrEditScheme;
class TDataSource;
class QPainter;
namespace Ui { class TfrConnectionList; }

// The number of "*.ini" entries of a folder, by name alone.
int CountIniFiles(const std::string &folder);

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
    void ShowEditor();
    void EditCurrent();
    void DeleteCurrent();
    void SchemeSaved(QObject *Sender);
    void SetStatus(const std::string &name);
    // The current record's value of a catalogue column.
    std::string Current(const char *column) const;
    // Asks before a save replaces another profile; false when the user declines.
    bool ConfirmOverwrite(const QString &connectionName, const QString &filepath);

    std::unique_ptr<Ui::TfrConnectionList> ui;
    std::unique_ptr<TSysSchemeListManager> fsysSchemeListManager;
    TDataSource *dsConnections = nullptr;   // owned as a child object
    TfrEditScheme *frEditScheme = nullptr;  // owned as a child widget
    bool active_scheme_edit = false;
    // The event-server address of the profile being edited: the panel has no
    // field for it, and a save must not lose it.
    std::string editedEventEvAddr;
    QColor color_;
};
