#include "ui/UAddScheme.h"

#include "ui/ButtonOutlines.h"
#include "ui/MessageBoxes.h"
#include "ui/TApplication.h"
#include "ui_UAddScheme.h"

namespace {

// A field's value: the loaded bytes while the field still shows them.
std::string Entered(const QLineEdit *field, const std::string *loaded)
{
    const QString text = field->text();
    if (loaded && text == QString::fromStdString(*loaded))
        return *loaded;
    return text.toStdString();
}

} // namespace

TfrEditScheme::TfrEditScheme(QWidget *aowner)
    : QWidget(aowner), ui(std::make_unique<Ui::TfrEditScheme>())
{
    ui->setupUi(this);
}

TfrEditScheme::~TfrEditScheme() = default;

void TfrEditScheme::NewProfile()
{
    edited_.reset();
}

void TfrEditScheme::EditProfile(const StoredProfile &profile)
{
    edited_ = profile;
    const ConnectionProfile &values = profile.profile;
    ui->eConnectionName->setText(QString::fromStdString(values.name));
    ui->eSchemeName->setText(QString::fromStdString(values.schemeName));
    ui->eAppServerAddress->setText(QString::fromStdString(values.serverAddress));
    ui->eEventerPort->setText(QString::fromStdString(values.eventPort));
}

ConnectionProfile TfrEditScheme::EnteredProfile() const
{
    const ConnectionProfile *loaded = edited_ ? &edited_->profile : nullptr;
    ConnectionProfile entered;
    entered.name = Entered(ui->eConnectionName, loaded ? &loaded->name : nullptr);
    entered.schemeName = Entered(ui->eSchemeName, loaded ? &loaded->schemeName : nullptr);
    entered.serverAddress = Entered(ui->eAppServerAddress, loaded ? &loaded->serverAddress : nullptr);
    entered.eventPort = Entered(ui->eEventerPort, loaded ? &loaded->eventPort : nullptr);
    if (loaded)
        entered.eventAddress = loaded->eventAddress;
    return entered;
}

void TfrEditScheme::FocusFirstField()
{
    ui->eConnectionName->setFocus();
}

void TfrEditScheme::ClearFields()
{
    ui->eSchemeName->clear();
    ui->eConnectionName->clear();
    ui->eAppServerAddress->clear();
    ui->eEventerPort->clear();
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

void TfrEditScheme::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit closed();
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
