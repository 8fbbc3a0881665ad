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
#include <QPointer>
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
    // The fields show `values` (empty, or those of the connection copied).
    void NewProfile(const ConnectionProfile &values = {});
    // Fills the fields from a profile as read from its file, and keeps it as
    // the profile being edited.
    void EditProfile(const StoredProfile &profile);
    // The connection as entered. A field left as it was filled gives back the
    // loaded value's own bytes, so that a name that is not UTF-8 (written on
    // Windows in another code page) and shows with replacement characters
    // still names its own file. The event-server address, which the panel
    // does not show, is the one the panel was filled with.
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
    // Enter is "ОК" (or the focused button), Escape is "Отмена".
    void keyPressEvent(QKeyEvent *event) override;
    // While the panel is shown it covers the whole screen, so Tab and
    // Shift+Tab go round its own fields and buttons only.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    // The keyboard goes back where it was before the panel was shown.
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::TfrEditScheme> ui;
    QPointer<QWidget> returnFocus_;
    // Puts `values` into the fields and keeps them as what the fields show.
    void Fill(const ConnectionProfile &values);

    std::optional<StoredProfile> edited_;
    ConnectionProfile shown_;
    QColor color_;
};
