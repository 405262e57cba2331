/*
 * Shared menu helpers: commands matched by name ignoring case, context menus filled from text rows
 * that hand the chosen row's text to one action, and one program-wide popper that, once set, takes
 * over showing menus from the pointer.
 */
#include "library/frmMainMenus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace frmMainMenus {
namespace {
Popper& popper()
{
    static Popper popper;
    return popper;
}
} // namespace

void runFirstMatch(const QString& key, std::initializer_list<NamedCommand> commands)
{
    for (const NamedCommand& command : commands) {
        // With the same name twice, only the earlier entry ever runs.
        if (key.compare(QLatin1String(command.name), Qt::CaseInsensitive) == 0) {
            command.run();
            return;
        }
    }
}

void fillMenu(QMenu* menu, std::initializer_list<const char*> rows, QObject* receiver,
              std::function<void(const QString&)> action)
{
    for (const char* row : rows) {
        if (qstrcmp(row, "-") == 0)
            menu->addSeparator();
        else
            menu->addAction(QString::fromLatin1(row));
    }
    // Filling a menu again adds its rows again and a second connection, so each choice then runs
    // the action twice.
    QObject::connect(menu, &QMenu::triggered, receiver,
                     [action = std::move(action)](QAction* chosen) { action(chosen->text()); });
}

void setPopper(Popper popUpMenu)
{
    popper() = std::move(popUpMenu);
}

void popUp(QMenu* menu)
{
    // The popper stays empty until setPopper is given a callable.
    if (popper())
        popper()(menu);
    else
        menu->popup(QCursor::pos());
}
} // namespace frmMainMenus
