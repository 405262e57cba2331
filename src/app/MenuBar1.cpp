#include "app/MenuBar1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>

#include <initializer_list>

namespace {

// One row of a menu: its item name, caption, shortcut text and kind. A caption of "-" is a separator.
struct MenuItem
{
    const char* name;
    const char* caption;
    const char* shortcut;
    QAction::MenuRole role = QAction::NoRole;
};

// A shortcut text as the menus write it ("Cmd+Shift+O", "DEL", empty for none) as a key sequence.
QKeySequence keySequenceFor(const QString& text)
{
    if (text == QLatin1String("DEL"))
        return QKeySequence(Qt::Key_Delete);
    // Ctrl is the command key where the platform has one.
    QString portable = text;
    portable.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    return QKeySequence(portable, QKeySequence::PortableText);
}

void buildMenu(QMenuBar* bar, const char* name, const char* caption, std::initializer_list<MenuItem> items)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setMenuRole(QAction::NoRole);
    for (const MenuItem& row : items) {
        QAction* action = menu->addAction(QString::fromUtf8(row.caption));
        action->setObjectName(QLatin1String(row.name));
        // Plain items keep their place: only the quit, preferences and about items move where the
        // platform puts them.
        action->setMenuRole(row.role);
        action->setSeparator(action->text() == QLatin1String("-"));
        action->setShortcut(keySequenceFor(QLatin1String(row.shortcut)));
    }
}

// An Edit item, the text-field slot that answers it (none: the Delete key's deletion) and whether
// it changes the text, which a read-only field refuses.
struct EditCommand
{
    const char* item;
    const char* slot;
    bool changesText;
};

const EditCommand kEditCommands[] = {
    {"EditUndo", "undo", true},   {"EditCut", "cut", true},     {"EditCopy", "copy", false},
    {"EditPaste", "paste", true}, {"EditClear", nullptr, true}, {"EditSelectAll", "selectAll", false},
};

// The Edit commands act on the focused text field, as its own editing keys do.
void forwardToFocusedField(const EditCommand& command)
{
    // Only text fields (line edits and text areas, all of which have a readOnly property) take the
    // Edit commands; anything else that has the focus is left alone.
    QWidget* field = QApplication::focusWidget();
    const QVariant readOnly = field ? field->property("readOnly") : QVariant();
    if (!readOnly.isValid() || (command.changesText && readOnly.toBool()))
        return;
    if (command.slot) {
        QMetaObject::invokeMethod(field, command.slot);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

} // namespace

MenuBar1* MenuBar1::instance()
{
    static QPointer<MenuBar1> bar;
    if (!bar)
        bar = new MenuBar1;
    return bar;
}

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    Untitled2();
}

QAction* MenuBar1::item(const QString& name) const
{
    return findChild<QAction*>(name);
}

void MenuBar1::Untitled0()
{
    buildMenu(this, "FileMenu", "&File",
              {
                  {"FileAddComic", "Add Book", "Cmd+O"},
                  {"FileAddFolderofBooks", "Add Folder of Books", "Cmd+Shift+O"},
                  {"FileRemoveComic", "Remove Book", "DEL"},
                  {"UntitledSeparator1", "-", ""},
                  {"FileAddCollection", "Add Collection", ""},
                  {"FileRemoveCollection", "Remove Collection", ""},
                  {"UntitledSeparator2", "-", ""},
                  {"FileReadComic", "Read Book", "Cmd+R"},
                  {"FileComicInfo", "Comic Info", "Cmd+I"},
                  {"UntitledSeparator0", "-", ""},
                  {"FileQuit", "&Quit", "Cmd+Q", QAction::QuitRole},
              });
}

void MenuBar1::Untitled1()
{
    buildMenu(this, "EditMenu", "&Edit",
              {
                  {"EditUndo", "&Undo", "Cmd+Z"},
                  {"UntitledMenu1", "-", ""},
                  {"EditCut", "Cu&t", "Cmd+X"},
                  {"EditCopy", "&Copy", "Cmd+C"},
                  {"EditPaste", "&Paste", "Cmd+V"},
                  {"EditClear", "&Delete", ""},
                  {"UntitledMenu0", "-", ""},
                  {"EditSelectAll", "Select &All", "Cmd+A"},
                  {"UntitledSeparator", "-", ""},
                  {"EditPreferences", "Preferences...", "", QAction::PreferencesRole},
              });
    for (const EditCommand& command : kEditCommands)
        connect(item(QLatin1String(command.item)), &QAction::triggered, this,
                [&command] { forwardToFocusedField(command); });
}

void MenuBar1::Untitled2()
{
    buildMenu(this, "HelpMenu", "Help", {{"HelpAbout", "About Quarvel", "", QAction::AboutRole}});
}
