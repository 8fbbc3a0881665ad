#pragma once

// The program's application object. An error that escapes an event handler
// (a save that cannot write its profile, say) is reported in a critical
// message box over the program's window, and the program goes on. It also
// sets up the fonts and Qt's own texts in Russian.

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The report of an error: a critical message box, modal to the active window.
    static void ShowException(const QString &message);

private:
    // The fonts and Qt's own texts that the forms expect.
    void SetUpFonts();
    void LoadTranslations();
};
