#include "ui/UConnectionList.h"

#include "platform/FileSystem.h"
#include "store/UCommonFunctions.h"
#include "store/sysSchemeListManager.h"
#include "ui/ButtonOutlines.h"
#include "ui/EAbort.h"
#include "ui/TApplication.h"
#include "ui/TDataSource.h"
#include "ui/UAddScheme.h"
#include "ui_UConnectionList.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char *const kStatusPrefix = "текущая схема: ";

QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

std::string ProfileFolder()
{
    return GetCommonAppDataFolder() + "/Tolmar7/Tolmar7Connections";
}

// Whether two paths name one profile, however they are spelt.
bool NamesSameFile(const std::string &a, const std::string &b)
{
    return a == b || FileSystem::SameFile(a, b);
}

} // namespace

int CountIniFiles(const std::string &folder)
{
    return static_cast<int>(FileSystem::CountFiles(folder, ".ini"));
}

TfrConnectionList::TfrConnectionList(QWidget *aowner)
    : QWidget(aowner), ui(std::make_unique<Ui::TfrConnectionList>())
{
    ui->setupUi(this);
    fsysSchemeListManager = std::make_unique<TSysSchemeListManager>(S(QCoreApplication::applicationFilePath()));

    dsConnections = new TDataSource(this);
    dsConnections->setObjectName(QStringLiteral("dsConnections"));
    dsConnections->SetDataSet(fsysSchemeListManager->ConfigurationList());
    ui->tvConnections->SetDataSource(dsConnections);

    // A shared folder without a single profile gets the user's old ones.
    if (CountIniFiles(ProfileFolder()) <= 0)
        fsysSchemeListManager->SetUpConfigurationDirrectory("Tolmar7Connections");
    fsysSchemeListManager->GetDirectoryConfigurationListExt("");
    int errorcode = 0;
    SetStatus(fsysSchemeListManager->GetActiveSchemeCaption(errorcode));

    frEditScheme = new TfrEditScheme(this);
    frEditScheme->setObjectName(QStringLiteral("frEditScheme"));
    frEditScheme->onAddScheme = [this](QObject *Sender) { SchemeSaved(Sender); };
    frEditScheme->setGeometry(rect());
    frEditScheme->hide();
}

TfrConnectionList::~TfrConnectionList()
{
    // The view must let go of the catalogue before the store frees it.
    dsConnections->SetDataSet(nullptr);
    fsysSchemeListManager.reset();
}

QString TfrConnectionList::getActiveScheme()
{
    int errorcode = 0;
    const std::string caption = fsysSchemeListManager->GetActiveSchemeCaption(errorcode);
    activeAppServer = Q(fsysSchemeListManager->GetActiveParamName("ServAddr", errorcode));
    return Q(caption);
}

QString TfrConnectionList::getActiveSchemeName()
{
    int errorcode = 0;
    const std::string name = fsysSchemeListManager->GetActiveSchemeName(errorcode);
    activeAppServer = Q(fsysSchemeListManager->GetActiveParamName("ServAddr", errorcode));
    return Q(name);
}

void TfrConnectionList::SetStatus(const std::string &name)
{
    ui->lblactiveSchemeName->setText(QString::fromUtf8(kStatusPrefix) + Q(name));
}

std::string TfrConnectionList::Current(const char *column) const
{
    return fsysSchemeListManager->ConfigurationList()->FieldByName(column).AsString();
}

void TfrConnectionList::ShowEditor()
{
    frEditScheme->setGeometry(rect());
    frEditScheme->show();
    frEditScheme->raise();
    frEditScheme->eConnectionName()->setFocus();
}

void TfrConnectionList::btAddConfigurationClick()
{
    frEditScheme->filepath.clear();
    active_scheme_edit = false;
    editedEventEvAddr.clear();
    ShowEditor();
}

void TfrConnectionList::btEditConnectionClick()
{
    TApplication::Guard([this] { EditCurrent(); });
}

void TfrConnectionList::EditCurrent()
{
    const std::string fileName = Current("FILENAME");
    int errorcode = 0;
    // The connection counts as active when the pointer names its very file.
    const std::string pointer = fsysSchemeListManager->GetActiveScheme(errorcode);
    active_scheme_edit = !fileName.empty() && NamesSameFile(pointer, fileName);

    frEditScheme->filepath = Q(fileName);
    frEditScheme->eConnectionName()->setText(Q(TrimFileExtension(FileSystem::ExtractFileName(fileName))));
    frEditScheme->eSchemeName()->setText(Q(Current("SchemeName")));
    frEditScheme->eAppServerAddress()->setText(Q(Current("ServAddr")));
    frEditScheme->eEventerPort()->setText(Q(Current("EventPort")));
    editedEventEvAddr = Current("EventEvAddr");
    ShowEditor();
}

bool TfrConnectionList::ConfirmOverwrite(const QString &connectionName, const QString &filepath)
{
    const std::string target = ProfileFolder() + "/" + S(connectionName) + ".ini";
    if (!FileSystem::FileExists(target))
        return true;
    // Saving a profile under its own name replaces nothing.
    if (!filepath.isEmpty() && NamesSameFile(target, S(filepath)))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Внимание!"),
                    QStringLiteral("Соединение «%1» уже существует. Заменить его?").arg(connectionName),
                    QMessageBox::NoButton, window());
    QPushButton *replace = box.addButton(QStringLiteral("Заменить"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

void TfrConnectionList::SchemeSaved(QObject *Sender)
{
    auto *panel = qobject_cast<TfrEditScheme *>(Sender);
    if (!panel)
        return;
    const QString connectionName = panel->eConnectionName()->text();
    if (!ConfirmOverwrite(connectionName, panel->filepath))
        throw EAbort();   // nothing written; the panel stays as typed

    // A new connection has no event-server address yet; an edited one keeps its own.
    const std::string eventerServerAddress = panel->filepath.isEmpty() ? std::string() : editedEventEvAddr;
    const std::string path = fsysSchemeListManager->AddScheme(
        S(connectionName), S(panel->eSchemeName()->text()), S(panel->eAppServerAddress()->text()),
        eventerServerAddress, S(panel->eEventerPort()->text()), S(panel->filepath));
    if (active_scheme_edit)
        fsysSchemeListManager->SetActiveScheme(FileSystem::ExtractFileName(path));
    int errorcode = 0;
    SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
    active_scheme_edit = false;
    fsysSchemeListManager->GetDirectoryConfigurationListExt("");
}

void TfrConnectionList::btDeliteConnectionClick()
{
    TApplication::Guard([this] { DeleteCurrent(); });
}

void TfrConnectionList::DeleteCurrent()
{
    const std::string fileName = Current("FILENAME");
    int errorcode = 0;
    const std::string pointer = fsysSchemeListManager->GetActiveScheme(errorcode);
    // The pointer moves only when its profile goes, or when it already named
    // no profile at all.
    const bool moveActive = errorcode != 0 || NamesSameFile(pointer, fileName);

    if (!fileName.empty()) {
        std::string reason;
        if (!FileSystem::DeleteFile(fileName, &reason)) {
            QMessageBox::warning(window(), QStringLiteral("Внимание!"),
                                 QStringLiteral("Не удалось удалить соединение «%1»:\n%2")
                                     .arg(Q(TrimFileExtension(FileSystem::ExtractFileName(fileName))), Q(reason)));
            return;
        }
    }
    fsysSchemeListManager->GetDirectoryConfigurationListExt("");
    MemTable &list = *fsysSchemeListManager->ConfigurationList();
    if (moveActive) {
        if (list.RecordCount() > 0) {
            list.First();
            activeScheme = Q(Current("FILENAME"));
        } else {
            activeScheme.clear();
        }
        fsysSchemeListManager->SetActiveScheme(FileSystem::ExtractFileName(S(activeScheme)));
    } else {
        activeScheme = Q(pointer);
    }
    SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
}

void TfrConnectionList::tvConnectionsCellDblClick(const QModelIndex &)
{
    TApplication::Guard([this] {
        fsysSchemeListManager->SetActiveScheme(FileSystem::ExtractFileName(Current("FILENAME")));
        int errorcode = 0;
        SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
    });
}

void TfrConnectionList::btCancelClick()
{
    if (onBack)
        onBack(this);
    hide();
}

void TfrConnectionList::Panel1Resize()
{
    ui->Panel2->resize(ui->Panel1->width() - 20, ui->Panel2->height());
}

void TfrConnectionList::btAddConfigurationCustomDraw(QObject *, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                                     bool *AHandled)
{
    *AHandled = true;
    FlatButton::DrawFlat(*ACanvas, AViewInfo, ButtonOutlines::Confirm(AViewInfo.State));
}

void TfrConnectionList::btEditConnectionCustomDraw(QObject *, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                                   bool *AHandled)
{
    *AHandled = true;
    FlatButton::DrawFlat(*ACanvas, AViewInfo, ButtonOutlines::kEdit);
}

void TfrConnectionList::btDeliteConnectionCustomDraw(QObject *, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                                     bool *AHandled)
{
    *AHandled = true;
    FlatButton::DrawFlat(*ACanvas, AViewInfo, ButtonOutlines::kEdit);
}

void TfrConnectionList::btCancelCustomDraw(QObject *, QPainter *ACanvas, const ButtonViewInfo &AViewInfo,
                                           bool *AHandled)
{
    SetColor(ButtonOutlines::kCancel);
    *AHandled = true;
    FlatButton::DrawFlat(*ACanvas, AViewInfo, Color());
}

void TfrConnectionList::tvConnectionsColumn1CustomDrawCell(QObject *, QPainter *ACanvas, CellViewInfo *AViewInfo,
                                                           bool *ADone)
{
    if (AViewInfo->Selected) {
        AViewInfo->Background = QColor(102, 153, 255);
        AViewInfo->TextColor = QColor(255, 255, 255);
    } else {
        AViewInfo->Background = QColor(229, 229, 229);
        AViewInfo->TextColor = QColor(0, 0, 0);
    }
    AViewInfo->Paint(*ACanvas);
    *ADone = true;
}
