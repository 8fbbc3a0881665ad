#include "ui/UConnectionList.h"

#include "platform/FileSystem.h"
#include "platform/LockDeadline.h"
#include "store/ProfileFormat.h"
#include "store/ProfileName.h"
#include "store/SaveKeepingActive.h"
#include "store/sysSchemeListManager.h"
#include "ui/ButtonOutlines.h"
#include "ui/ConnectionMenu.h"
#include "ui/EAbort.h"
#include "ui/FolderFollower.h"
#include "ui/MessageBoxes.h"
#include "ui/TApplication.h"
#include "ui/TDataSource.h"
#include "ui/UAddScheme.h"
#include "ui_UConnectionList.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QPersistentModelIndex>
#include <QTimer>

#include <algorithm>

namespace {

const char *const kStatusPrefix = "текущая схема: ";

QString Q(const std::string &text) { return QString::fromStdString(text); }

} // namespace

TfrConnectionList::TfrConnectionList(QWidget *aowner)
    : QWidget(aowner), ui(std::make_unique<Ui::TfrConnectionList>())
{
    ui->setupUi(this);
    fsysSchemeListManager =
        std::make_unique<TSysSchemeListManager>(QCoreApplication::applicationFilePath().toStdString());

    dsConnections = new TDataSource(this);
    dsConnections->setObjectName(QStringLiteral("dsConnections"));
    dsConnections->SetDataSet(fsysSchemeListManager->ConfigurationList());
    ui->tvConnections->SetDataSource(dsConnections);

    // A shared folder without a single profile gets the user's old ones.
    if (fsysSchemeListManager->MigrationDue())
        fsysSchemeListManager->SetUpConfigurationDirrectory("Tolmar7Connections");
    fsysSchemeListManager->GetDirectoryConfigurationListExt("");
    int errorcode = 0;
    SetStatus(fsysSchemeListManager->GetActiveSchemeCaption(errorcode));

    frEditScheme = new TfrEditScheme(this);
    frEditScheme->setObjectName(QStringLiteral("frEditScheme"));
    frEditScheme->onAddScheme = [this](QObject *Sender) { SchemeSaved(Sender); };
    frEditScheme->setGeometry(rect());
    frEditScheme->hide();

    // What others change in the shared folder, and the pointer changed by
    // another window, reach the list; while the editor is open they wait.
    follower_ = new FolderFollower(fsysSchemeListManager->ProfileFolder(), fsysSchemeListManager->PointerFile(), this);
    connect(follower_, &FolderFollower::profilesChanged, this, &TfrConnectionList::FollowProfiles);
    connect(follower_, &FolderFollower::folderChanged, this, &TfrConnectionList::FollowFolder);
    connect(follower_, &FolderFollower::pointerChanged, this, &TfrConnectionList::FollowPointer);
    connect(frEditScheme, &TfrEditScheme::closed, follower_, [this] { follower_->Hold(false); });

    // Leftovers of writes killed half-way go once the window is up: reading
    // the whole folder for them is no work for before the first paint.
    QTimer::singleShot(0, this, [this] { fsysSchemeListManager->RemoveLeftovers(); });
    // A folder that may not be trusted is told once the window is up.
    if (const std::string problem = fsysSchemeListManager->FolderProblem(); !problem.empty())
        QTimer::singleShot(0, this, [this, problem] { MessageBoxes::Warn(window(), Q(problem)); });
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
    activeAppServer = Q(fsysSchemeListManager->GetActiveParamName(ProfileFormat::kServAddr, errorcode));
    return Q(caption);
}

QString TfrConnectionList::getActiveSchemeName()
{
    int errorcode = 0;
    const std::string name = fsysSchemeListManager->GetActiveSchemeName(errorcode);
    activeAppServer = Q(fsysSchemeListManager->GetActiveParamName(ProfileFormat::kServAddr, errorcode));
    return Q(name);
}

void TfrConnectionList::SetStatus(const std::string &name)
{
    ui->lblactiveSchemeName->setText(QString::fromUtf8(kStatusPrefix) + Q(name));
}

std::string TfrConnectionList::CurrentPath() const
{
    return fsysSchemeListManager->ConfigurationList()->FieldByName(ProfileFormat::kFileName).AsString();
}

void TfrConnectionList::ShowEditor()
{
    follower_->Hold(true);
    frEditScheme->setGeometry(rect());
    frEditScheme->show();
    frEditScheme->raise();
    frEditScheme->FocusFirstField();
}

void TfrConnectionList::btAddConfigurationClick()
{
    frEditScheme->NewProfile();
    ShowEditor();
}

void TfrConnectionList::btEditConnectionClick()
{
    TApplication::Guard([this] { EditCurrent(); });
}

void TfrConnectionList::EditCurrent()
{
    const std::string path = CurrentPath();
    if (path.empty()) {
        // Nothing to edit on an empty list: the panel opens as for a new one.
        btAddConfigurationClick();
        return;
    }
    // The panel shows the profile as it is on disk now, every key of it.
    const std::optional<StoredProfile> stored = LoadCurrent();
    if (!stored)
        return;
    frEditScheme->EditProfile(*stored);
    ShowEditor();
}

std::optional<StoredProfile> TfrConnectionList::LoadCurrent()
{
    const std::string path = CurrentPath();
    std::optional<StoredProfile> stored = fsysSchemeListManager->LoadProfile(path);
    if (!stored) {
        MessageBoxes::Warn(window(), QStringLiteral("Соединение «%1» больше не доступно: его файл удалён или не читается.")
                                         .arg(Q(ConnectionNameOf(path))));
        fsysSchemeListManager->GetDirectoryConfigurationListExt("");
    }
    return stored;
}

void TfrConnectionList::CopyConnectionClick()
{
    TApplication::Guard([this] { CopyCurrent(); });
}

void TfrConnectionList::CopyCurrent()
{
    if (CurrentPath().empty())
        return;
    const std::optional<StoredProfile> stored = LoadCurrent();
    if (!stored)
        return;
    // A new connection with the copied values under a free name; it saves as "Добавить" does.
    ConnectionProfile copy = stored->profile;
    copy.name = ConnectionMenu::CopyName(copy.name, [this](const std::string &name) {
        return fsysSchemeListManager->ConnectionNameTaken(name);
    });
    frEditScheme->NewProfile(copy);
    ShowEditor();
}

void TfrConnectionList::OpenFolderClick()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(fsysSchemeListManager->ProfileFolder())));
}

void TfrConnectionList::tvConnectionsContextPopup(const QModelIndex &index, const QPoint &globalPos)
{
    ConnectionMenu menu(index.isValid(), this);
    switch (menu.Choose(globalPos)) {
    case ConnectionMenu::Choice::Activate:
        tvConnectionsCellDblClick(index);
        break;
    case ConnectionMenu::Choice::Edit:
        btEditConnectionClick();
        break;
    case ConnectionMenu::Choice::Copy:
        CopyConnectionClick();
        break;
    case ConnectionMenu::Choice::Delete:
        btDeliteConnectionClick();
        break;
    case ConnectionMenu::Choice::OpenFolder:
        OpenFolderClick();
        break;
    case ConnectionMenu::Choice::None:
        break;
    }
}

bool TfrConnectionList::AskAbout(SaveConflict conflict, const std::string &connectionName)
{
    const QString name = Q(connectionName);
    switch (conflict) {
    case SaveConflict::None:
        return true;
    case SaveConflict::NameTaken:
        return MessageBoxes::Confirm(window(), QStringLiteral("Соединение «%1» уже существует. Заменить его?").arg(name),
                                     QStringLiteral("Заменить"));
    case SaveConflict::ChangedElsewhere:
        return MessageBoxes::Confirm(window(),
                                     QStringLiteral("Соединение «%1» изменено в другом окне или другим пользователем. "
                                                    "Сохранить ваши изменения поверх?")
                                         .arg(name),
                                     QStringLiteral("Сохранить"));
    case SaveConflict::DeletedElsewhere:
        return MessageBoxes::Confirm(window(),
                                     QStringLiteral("Соединение «%1» удалено в другом окне или другим пользователем. "
                                                    "Сохранить его заново?")
                                         .arg(name),
                                     QStringLiteral("Сохранить"));
    }
    return false;
}

void TfrConnectionList::Report(const PointerWrite &pointer)
{
    if (pointer.code == -2)
        MessageBoxes::Critical(window(), Q(pointer.message));
}

void TfrConnectionList::SchemeSaved(QObject *Sender)
{
    auto *panel = qobject_cast<TfrEditScheme *>(Sender);
    if (!panel)
        return;
    // The save and the pointer that follows it wait for other copies' locks
    // as one action (the questions below stop the clock: it starts anew).
    std::optional<LockDeadline> deadline(std::in_place);
    const ConnectionProfile entered = panel->EnteredProfile();
    const std::optional<StoredProfile> &edited = panel->EditedProfile();
    const SaveRequest request = edited ? SaveRequest::Edit(*edited, entered) : SaveRequest::New(entered);
    SaveConsent consent;
    // The active connection stays active under its new name.
    KeptActiveSave result;
    while (!(result = SaveKeepingActive(*fsysSchemeListManager, request, consent)).save.Saved()) {
        const SaveConflict conflict = result.save.conflict;
        const std::string &name = conflict == SaveConflict::NameTaken || !edited ? entered.name : edited->profile.name;
        deadline.reset();
        if (!AskAbout(conflict, name))
            throw EAbort();   // nothing written; the panel stays as typed
        consent.Allow(conflict);
        deadline.emplace();
    }
    Report(result.pointer);
    int errorcode = 0;
    SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
    fsysSchemeListManager->GetDirectoryConfigurationListExt("");
}

void TfrConnectionList::btDeliteConnectionClick()
{
    TApplication::Guard([this] { DeleteCurrent(); });
}

void TfrConnectionList::DeleteCurrent()
{
    const LockDeadline deadline;
    const DeleteResult result = fsysSchemeListManager->DeleteProfile(CurrentPath());
    if (!result.error.empty()) {
        MessageBoxes::Warn(window(), Q(result.error));
        return;
    }
    activeScheme = Q(result.activeScheme);
    Report(result.pointer);
    int errorcode = 0;
    SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
}

void TfrConnectionList::tvConnectionsCellDblClick(const QModelIndex &)
{
    TApplication::Guard([this] {
        Report(fsysSchemeListManager->ActivateProfile(CurrentPath()));
        int errorcode = 0;
        SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
    });
}

void TfrConnectionList::FollowProfiles(const QByteArrayList &names)
{
    std::vector<std::string> changed;
    for (const QByteArray &name : names)
        changed.push_back(name.toStdString());
    // Rows come and go one by one: the selection stays on its profile, and
    // the entry at the top of the view stays at the top.
    const QPersistentModelIndex top = ui->tvConnections->indexAt(QPoint(0, 0));
    fsysSchemeListManager->RefreshProfiles(changed);
    if (top.isValid())
        ui->tvConnections->scrollTo(top, QAbstractItemView::PositionAtTop);
    int errorcode = 0;
    const std::string active = FileSystem::ExtractFileName(fsysSchemeListManager->GetActiveScheme(errorcode));
    if (std::find(changed.begin(), changed.end(), active) != changed.end())
        FollowPointer();
}

void TfrConnectionList::FollowFolder()
{
    // Read as a whole; the selection and the top entry are found again by
    // their files.
    using ProfileFormat::kFileName;
    const std::string current = CurrentPath();
    const std::string top = dsConnections->ValueAt(ui->tvConnections->indexAt(QPoint(0, 0)).row(), kFileName);
    fsysSchemeListManager->GetDirectoryConfigurationListExt("");
    if (const int row = top.empty() ? -1 : dsConnections->RowWith(kFileName, top); row >= 0)
        ui->tvConnections->scrollTo(dsConnections->index(row, 0), QAbstractItemView::PositionAtTop);
    if (const int row = current.empty() ? -1 : dsConnections->RowWith(kFileName, current); row >= 0)
        ui->tvConnections->setCurrentIndex(dsConnections->index(row, 0));
    FollowPointer();
}

void TfrConnectionList::FollowPointer()
{
    int errorcode = 0;
    SetStatus(fsysSchemeListManager->GetActiveSchemeName(errorcode));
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
