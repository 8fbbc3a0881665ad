#pragma once

// The program's application object. An error that escapes an event handler
// (a save that cannot write its profile, say) is reported in a critical
// message box over the program's window, and the program goes on. It also
// sets up the fonts, and Qt's own texts in Russian when they are first needed.

#include "ui/EAbort.h"

#include <QApplication>

#include <exception>

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The program's title: its window's, and the error report's.
    static QString Title();

    // The report of an error: a critical message box, modal to the active window.
    static void ShowException(const QString &message);

    // Runs the work of an event handler. An error that escapes it gets the
    // report here, at the edge of our code: unwinding through Qt's own event
    // delivery would leave Qt's state behind. notify() stays as the last net.
    template <typename Work>
    static void Guard(Work &&work)
    {
        try {
            work();
        } catch (const EAbort &) {
            // The user stopped the action; there is nothing to report.
        } catch (const std::exception &error) {
            ShowException(Describe(error));
        }
    }

    // The text of an error report: the error's message, and the reason
    // behind a write that did not land, in the program's language.
    static QString Describe(const std::exception &error);

private:
    // The fonts and Qt's own texts that the forms expect.
    void SetUpFonts();
    void LoadTranslations();

    bool translationsLoaded_ = false;
};
