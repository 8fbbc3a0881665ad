#pragma once

// The context menu of an entry of the connection list (right button or the
// Menu key): make it active, edit it, start a new connection from a copy of
// it, delete it, and open the folder of the connections. The list screen
// does what is chosen.

#include <QMenu>

#include <functional>
#include <string>

class ConnectionMenu : public QMenu {
    Q_OBJECT

public:
    enum class Choice { None, Activate, Edit, Copy, Delete, OpenFolder };

    // `onEntry`: the menu was asked for on an entry; off the entries only the
    // folder can be opened.
    ConnectionMenu(bool onEntry, QWidget *parent);

    // Shows the menu at `globalPos` and waits for the choice.
    Choice Choose(const QPoint &globalPos);

    // The name of a copy of the connection `name`: "name (копия)", or
    // "name (копия 2)", "name (копия 3)"... while `taken` says a name is in use.
    static std::string CopyName(const std::string &name, const std::function<bool(const std::string &)> &taken);

private:
    void Add(const QString &text, Choice choice, bool enabled);
};
