#include "app/MenuBar1.h"

#include "controls/MenuTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>

namespace {

using MenuTable::buildMenu;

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
    // The platform's Quit item quits by its key from any of the program's windows, a reader's too,
    // though the item shows on this bar alone. Qt still keeps the key from it while a modal window
    // blocks the library window, whose bar holds it, and a question up keeps it (QuestionGate).
    item(QStringLiteral("FileQuit"))->setShortcutContext(Qt::ApplicationShortcut);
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
