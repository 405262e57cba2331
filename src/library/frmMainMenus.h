#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QMenu;
class QObject;

// The menu and command helpers the library window's files share.
namespace frmMainMenus {
// A command told by a name or a text.
struct NamedCommand
{
    const char* name;
    std::function<void()> run;
};

// Runs the first command whose name equals the key ignoring letter case; none matching runs none.
void runFirstMatch(const QString& key, std::initializer_list<NamedCommand> commands);

// Fills a context menu with its rows ("-" for a separator) and hands the text of each row chosen to
// the action.
void fillMenu(QMenu* menu, std::initializer_list<const char*> rows, QObject* receiver,
              std::function<void(const QString&)> action);

// What pops a menu up instead of showing it at the pointer; none by default.
using Popper = std::function<void(QMenu* menu)>;
void setPopper(Popper popUpMenu);

// Pops the menu up at the pointer, or hands it to the popper set.
void popUp(QMenu* menu);
} // namespace frmMainMenus
