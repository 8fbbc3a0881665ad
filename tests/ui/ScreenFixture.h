#pragma once

// The real window on temporary folders, and what a person does with it:
// click, type, double-click, answer message boxes.

#include "support/TempDir.h"
#include "ui/FlatButton.h"
#include "ui/UAddScheme.h"
#include "ui/UConnectionList.h"
#include "ui/UShemeSwitcherMain.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <ostream>
#include <memory>
#include <ostream>
#include <string>

class ConnectionsView;
class QLabel;

// Texts in failure messages as text, not as their UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Connection warnings seen since the last test began.
QStringList &ScreenWarnings();

// What a message box showed, and which button it was answered with.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString answer;   // the caption of the button that closed it
};

// Answers a message box with the Escape key instead of a button.
inline const QString kEscape = QStringLiteral("<Escape>");

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A profile in the shared folder as the store writes it.
    std::string Profile(const std::string &name, const std::string &scheme, const std::string &server,
                        const std::string &port = "7000", const std::string &eventAddress = "");
    void SetPointer(const std::string &path);
    std::string Pointer() const;

    // Opens the window as the program does.
    void Start();

    TfrConnectionList *List() const;
    TfrEditScheme *Editor() const;
    ConnectionsView *View() const;
    FlatButton *ListButton(const char *name) const;
    FlatButton *EditorButton(const char *name) const;
    QLineEdit *EditorField(const char *name) const;
    QString Status() const;

    // A text field of whichever panel a test works on.
    virtual QLineEdit *Field(const char *name) const { return EditorField(name); }

    void Click(QWidget *widget);
    void Type(QLineEdit *field, const QString &text);
    void DoubleClickEntry(int row);
    void SelectEntry(int row);
    // The rows shown, as "first line | second line".
    QStringList Entries() const;

    // Clicks `widget`; the message box that this opens is answered with the
    // button captioned `answer` (empty: its only or default button; kEscape:
    // the Escape key). A click that opens no box fails the test.
    SeenBox ClickAndAnswer(QWidget *widget, const QString &answer = {});
    // The same for the box that `action` (told as `what`) opens.
    SeenBox AnswerBoxDuring(const std::function<void()> &action, const QString &answer = {},
                            const std::string &what = "the action");
    // Opens the context menu of list entry `row` (-1: the Menu key on the
    // current entry; -2: a right click below the entries) and chooses
    // `item` (empty: closes the menu with Escape). Gives the menu's items,
    // a disabled one in brackets.
    QStringList ChooseInMenu(int row, const QString &item = {});

    TestFolders folders;
    std::unique_ptr<TfrmShemeSwitcherMain> window;

private:
    void CloseUnansweredBox();

    // A box that nobody answers would hold the test until ctest gives up on
    // it; this closes it after a few seconds and fails the test.
    QTimer boxWatch_;
    QPointer<QWidget> boxUp_;
    QElapsedTimer boxUpFor_;
};

// Profile text as the store writes it.
std::string ProfileBytes(const std::string &server, const std::string &eventAddress, const std::string &port,
                         const std::string &scheme);
