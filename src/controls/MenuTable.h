#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

#include <initializer_list>

class QMenu;
class QMenuBar;

// Menus built from tables of rows. Every menu title and item is named, so handlers can be bound to
// the items by name; a row captioned "-" makes a separator, which shows no caption.
namespace MenuTable {

// One row of a menu: its item name, caption, shortcut text and where the platform may move it.
struct Item
{
    const char* name;
    const char* caption;
    const char* shortcut;
    QAction::MenuRole role = QAction::NoRole;
};

// A shortcut text as the menus write it ("Cmd+Shift+O", "Cmd++", "DEL", empty for none) as a key
// sequence; Cmd stands for Ctrl where the platform has no command key.
QKeySequence keySequenceFor(const QString& text);

// Appends a menu with its items to the bar and returns it.
QMenu* buildMenu(QMenuBar* bar, const char* name, const char* caption, std::initializer_list<Item> items);

} // namespace MenuTable
