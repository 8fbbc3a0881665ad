#include "ui/ConnectionMenu.h"

#include <QAction>

ConnectionMenu::ConnectionMenu(bool onEntry, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("ConnectionMenu"));
    setAccessibleName(QStringLiteral("Действия с соединением"));
    // The list's own font, in which the entry itself is written.
    QFont entryFont(QStringLiteral("Segoe UI"));
    entryFont.setPixelSize(15);
    setFont(entryFont);
    Add(QStringLiteral("Сделать активным"), Choice::Activate, onEntry);
    Add(QStringLiteral("Изменить"), Choice::Edit, onEntry);
    Add(QStringLiteral("Создать копию"), Choice::Copy, onEntry);
    Add(QStringLiteral("Удалить"), Choice::Delete, onEntry);
    addSeparator();
    Add(QStringLiteral("Открыть папку соединений"), Choice::OpenFolder, true);
}

void ConnectionMenu::Add(const QString &text, Choice choice, bool enabled)
{
    QAction *action = addAction(text);
    action->setData(static_cast<int>(choice));
    action->setEnabled(enabled);
}

ConnectionMenu::Choice ConnectionMenu::Choose(const QPoint &globalPos)
{
    const QAction *chosen = exec(globalPos);
    return chosen ? static_cast<Choice>(chosen->data().toInt()) : Choice::None;
}

std::string ConnectionMenu::CopyName(const std::string &name, const std::function<bool(const std::string &)> &taken)
{
    std::string candidate = name + " (копия)";
    // Far more copies than a folder holds; past them the save asks before
    // it replaces anything.
    for (int number = 2; taken(candidate) && number < 10000; ++number)
        candidate = name + " (копия " + std::to_string(number) + ")";
    return candidate;
}
