#include "ui/UAddScheme.h"

#include "ui/ButtonOutlines.h"
#include "ui/TApplication.h"
#include "ui_UAddScheme.h"

#include <QMessageBox>

TfrEditScheme::TfrEditScheme(QWidget *aowner)
    : QWidget(aowner), ui(std::make_unique<Ui::TfrEditScheme>())
{
    ui->setupUi(this);
}

TfrEditScheme::~TfrEditScheme() = default;

QLineEdit *TfrEditScheme::eConnectionName() const { return ui->eConnectionName; }
QLineEdit *TfrEditScheme::eSchemeName() const { return ui->eSchemeName; }
QLineEdit *TfrEditScheme::eAppServerAddress() const { return ui->eAppServerAddress; }
QLineEdit *TfrEditScheme::eEventerPort() const { return ui->eEventerPort; }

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
        QMessageBox::information(window(), QStringLiteral("Внимание!"), QStringLiteral("Заполните все поля!"),
                                 QMessageBox::Ok);
        return;
    }
    // A save that fails leaves the panel as it is, so the user can correct it.
    TApplication::Guard([this] {
        if (onAddScheme)
            onAddScheme(this);
        filepath.clear();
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
