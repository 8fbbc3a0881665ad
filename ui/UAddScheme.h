#pragma once

// The editor panel of one connection: the connection name, the scheme name,
// the application server address and the hidden event-server port, with "ОК"
// and "Отмена". It checks that the three visible fields are filled and
// reports to its owner, which saves the profile; it touches no file itself.

#include "ui/FlatButton.h"
#include "ui/TNotifyEvent.h"

#include <QColor>
#include <QWidget>

#include <memory>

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
    // and filepath still hold what the user confirmed.
    TNotifyEvent onAddScheme;
    // The profile being edited; empty while a new connection is entered.
    QString filepath;

    void ClearFields();

    QLineEdit *eConnectionName() const;
    QLineEdit *eSchemeName() const;
    QLineEdit *eAppServerAddress() const;
    QLineEdit *eEventerPort() const;

    // The frame's colour; its children cover it, so it shows nowhere.
    QColor Color() const { return color_; }
    void SetColor(const QColor &color) { color_ = color; }

public slots:
    void btAddConfigurationClick();
    void btCancelClick();
    void btAddConfigurationCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                      bool *AHandled);
    void btCancelCustomDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo, bool *AHandled);

private:
    std::unique_ptr<Ui::TfrEditScheme> ui;
    QColor color_;
};
