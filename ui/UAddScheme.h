#pragma once

// The editor panel of one connection: the connection name, the scheme name,
// the application server address and the hidden event-server port, with "ОК"
// and "Отмена". It is given a profile to edit (or none, for a new one),
// checks that the three visible fields are filled and reports to its owner,
// which asks the store to save what was entered; it touches no file itself.

#include "store/ConnectionProfile.h"
#include "ui/FlatButton.h"
#include "ui/TNotifyEvent.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QPainter;
namespace Ui { class TfrEditScheme; }

class TfrEditScheme : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TfrEditScheme(QWidget *aowner = nullptr);
    ~TfrEditScheme() override;

    // Raised by an accepted "ОК", with the panel as sender, while the fields
    // and the profile being edited are still what the user confirmed.
    TNotifyEvent onAddScheme;

    // Sets the panel up for a new connection: no profile is being edited.
    // (The fields are empty whenever the panel is hidden.)
    void NewProfile();
    // Fills the fields from a profile as read from its file, and keeps it as
    // the profile being edited.
    void EditProfile(const StoredProfile &profile);
    // The connection as entered. A field left as it was filled gives back the
    // loaded value's own bytes, so that a name that is not UTF-8 (written on
    // Windows in another code page) and shows with replacement characters
    // still names its own file. The event-server address, which the panel
    // does not show, is the loaded profile's.
    ConnectionProfile EnteredProfile() const;
    // The profile being edited, as read when the panel was filled; none while
    // a new connection is entered. An accepted "ОК" lets it go; "Отмена"
    // keeps it until the owner sets the panel up again.
    const std::optional<StoredProfile> &EditedProfile() const { return edited_; }
    // Its file; empty for a new connection.
    std::string filepath() const { return edited_ ? edited_->path : std::string(); }

    // Where the keyboard goes when the panel is shown.
    void FocusFirstField();
    void ClearFields();

    // The frame's colour; its children cover it, so it shows nowhere.
    QColor Color() const { return color_; }
    void SetColor(const QColor &color) { color_ = color; }

signals:
    // The panel was hidden, by "ОК", "Отмена" or its owner.
    void closed();

public slots:
    void btAddConfigurationClick();
    void btCancelClick();
    void btAddConfigurationCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                      bool *AHandled);
    void btCancelCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo, bool *AHandled);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::TfrEditScheme> ui;
    std::optional<StoredProfile> edited_;
    QColor color_;
};
