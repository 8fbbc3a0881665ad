#include "ui/TApplication.h"

#include "platform/ErrorText.h"
#include "platform/IniFile.h"
#include "ui/MessageBoxes.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>
#include <memory>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to the title of every window,
    // the message boxes' too. Only the main window is titled by the program.
    SetUpFonts();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt's own texts show only in the menus of text fields and scroll bars
    // (every box and menu of ours names its buttons itself): they are loaded
    // when the first of those opens, not before the window is drawn.
    if (event->type() == QEvent::ContextMenu && !translationsLoaded_)
        LoadTranslations();
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
    } catch (const std::exception &error) {
        // Our handlers report their own errors (Guard); one that still got
        // this far is reported all the same, and the program goes on.
        ShowException(Describe(error));
    }
    return false;
}

QString TApplication::Describe(const std::exception &error)
{
    QString text = QString::fromUtf8(error.what());
    if (const auto *write = dynamic_cast<const EIniFileException *>(&error); write && write->Error() != 0)
        text += QLatin1Char('\n') + QString::fromStdString(ErrorText(write->Error()));
    return text;
}

QString TApplication::Title()
{
    return QStringLiteral("Редактор соединений");
}

void TApplication::ShowException(const QString &message)
{
    MessageBoxes::ReportError(QApplication::activeWindow(), message);
}

void TApplication::SetUpFonts()
{
    // The forms ask for the Windows fonts by name. Where the machine lacks
    // them, take the closest with Cyrillic letters: Open Sans (with its light
    // weight for "Semilight") and Wine's Tahoma, which lies outside the
    // folders that fontconfig scans.
    const QStringList families = QFontDatabase::families();
    auto has = [&families](const QString &family) { return families.contains(family, Qt::CaseInsensitive); };
    if (!has(QStringLiteral("Tahoma"))) {
        for (const char *path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"}) {
            if (QFile::exists(QString::fromLatin1(path)) && QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0)
                break;
        }
    }
    const struct {
        const char *family;
        QStringList substitutes;
    } substitutions[] = {
        {"Segoe UI", {QStringLiteral("Open Sans"), QStringLiteral("DejaVu Sans")}},
        {"Segoe UI Semilight", {QStringLiteral("Open Sans Light"), QStringLiteral("Open Sans"), QStringLiteral("DejaVu Sans")}},
        {"Tahoma", {QStringLiteral("DejaVu Sans")}},
    };
    for (const auto &s : substitutions) {
        if (!has(QString::fromLatin1(s.family)))
            QFont::insertSubstitutions(QString::fromLatin1(s.family), s.substitutes);
    }
}

void TApplication::LoadTranslations()
{
    translationsLoaded_ = true;
    // The program speaks Russian; Qt's own buttons and menus should too,
    // whatever the desktop's language.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    translator->setParent(this);
    installTranslator(translator.release());
}
