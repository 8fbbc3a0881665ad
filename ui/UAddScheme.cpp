#include "ui/UAddScheme.h"

#include "ui/ButtonOutlines.h"
#include "ui/MessageBoxes.h"
#include "ui/TApplication.h"
#include "ui_UAddScheme.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

// A field's value: the loaded bytes while the field still shows them.
std::string Entered(const QLineEdit *field, const std::string &loaded)
{
    const QString text = field->text();
    if (text == QString::fromStdString(loaded))
        return loaded;
    return text.toStdString();
}

} // namespace

TfrEditScheme::TfrEditScheme(QWidget *aowner)
    : QWidget(aowner), ui(std::make_unique<Ui::TfrEditScheme>())
{
    ui->setupUi(this);
}

TfrEditScheme::~TfrEditScheme() = default;

void TfrEditScheme::NewProfile(const ConnectionProfile &values)
{
    edited_.reset();
    Fill(values);
}

void TfrEditScheme::EditProfile(const StoredProfile &profile)
{
    edited_ = profile;
    Fill(profile.profile);
}

void TfrEditScheme::Fill(const ConnectionProfile &values)
{
    shown_ = values;
    ui->eConnectionName->setText(QString::fromStdString(values.name));
    ui->eSchemeName->setText(QString::fromStdString(values.schemeName));
    ui->eAppServerAddress->setText(QString::fromStdString(values.serverAddress));
    ui->eEventerPort->setText(QString::fromStdString(values.eventPort));
}

ConnectionProfile TfrEditScheme::EnteredProfile() const
{
    ConnectionProfile entered;
    entered.name = Entered(ui->eConnectionName, shown_.name);
    entered.schemeName = Entered(ui->eSchemeName, shown_.schemeName);
    entered.serverAddress = Entered(ui->eAppServerAddress, shown_.serverAddress);
    entered.eventPort = Entered(ui->eEventerPort, shown_.eventPort);
    entered.eventAddress = shown_.eventAddress;
    return entered;
}

void TfrEditScheme::FocusFirstField()
{
    ui->eConnectionName->setFocus();
}

void TfrEditScheme::ClearFields()
{
    shown_ = {};
    ui->eSchemeName->clear();
    ui->eConnectionName->clear();
    ui->eAppServerAddress->clear();
    ui->eEventerPort->clear();
}

void TfrEditScheme::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()))
            button->click();
        else
            ui->btAddConfiguration->click();
        return;
    case Qt::Key_Escape:
        ui->btCancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool TfrEditScheme::focusNextPrevChild(bool next)
{
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    // The panel's tab stops in the order of the window's focus chain; hidden
    // ones (the port field) are passed over.
    QList<QWidget *> stops;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops.append(w);
    }
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(window()->focusWidget());
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TfrEditScheme::showEvent(QShowEvent *event)
{
    QWidget *focus = window()->focusWidget();
    if (focus && !isAncestorOf(focus))
        returnFocus_ = focus;
    QWidget::showEvent(event);
}

void TfrEditScheme::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only when the panel itself was closed, not when the window was minimised.
    if (!isHidden())
        return;
    if (isAncestorOf(window()->focusWidget()) && returnFocus_ && returnFocus_->isVisible() && returnFocus_->isEnabled())
        returnFocus_->setFocus(Qt::OtherFocusReason);
    emit closed();
}

void TfrEditScheme::btAddConfigurationClick()
{
    // Only an empty text counts as not filled: blanks are a value.
    if (ui->eSchemeName->text().isEmpty() || ui->eAppServerAddress->text().isEmpty()
        || ui->eConnectionName->text().isEmpty()) {
        MessageBoxes::Inform(window(), QStringLiteral("Заполните все поля!"));
        return;
    }
    // A save that fails leaves the panel as it is, so the user can correct it.
    TApplication::Guard([this] {
        if (onAddScheme)
            onAddScheme(this);
        edited_.reset();
        hide();
        ClearFields();
    });
}

void TfrEditScheme::btCancelClick()
{
    hide();
    ClearFields();
}

void TfrEditScheme::btAddConfigurationCustomDraw(QObject *, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                                 bool *AHandled)
{
    *AHandled = true;
    FlatButton::DrawFlat(*ACanvas, AViewInfo, ButtonOutlines::Confirm(AViewInfo.State));
}

void TfrEditScheme::btCancelCustomDraw(QObject *, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                       bool *AHandled)
{
    SetColor(ButtonOutlines::kCancel);
    *AHandled = true;
    FlatButton::DrawFlat(*ACanvas, AViewInfo, Color());
}
