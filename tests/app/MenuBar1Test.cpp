/*
 * Checks the menu bar's single instance against a fixed table of titles and items, then puts it in
 * the library window to check that its items reach the focused widget. rowsOf flattens the bar
 * into rows in bar order, each title followed by its menu's items, so the table and the bar can be
 * compared index by index. The fixture installs the bar, keeps the names the window binds that the
 * bar lacks, and adds a focused text field for the editing tests.
 */
#include "app/MenuBar1.h"

#include "library/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row per menu title or item, in bar order: name, caption as shown, shortcut, role, and whether
// it is a separator.
struct Row
{
    QString name;
    QString caption;
    QKeySequence shortcut;
    // The role and the separator flag have defaults, so a table row gives only a name, a caption
    // and a shortcut.
    QAction::MenuRole role = QAction::NoRole;
    bool separator = false;
};

// A separator shows a line alone: no caption, no shortcut.
Row separator(const char* name)
{
    // A separator row is matched against an action whose isSeparator() is true, with an empty
    // caption and no shortcut.
    return {name, QString(), QKeySequence(), QAction::NoRole, true};
}

// Each action on the bar is taken to carry a menu, since title->menu() is dereferenced unchecked;
// title rows leave the separator flag false.
std::vector<Row> rowsOf(QMenuBar* bar)
{
    std::vector<Row> rows;
    for (QAction* title : bar->actions()) {
        rows.push_back({title->objectName(), title->text(), title->shortcut(), title->menuRole()});
        for (QAction* item : title->menu()->actions())
            rows.push_back(
                {item->objectName(), item->text(), item->shortcut(), item->menuRole(), item->isSeparator()});
    }
    return rows;
}

// An empty key sequence, which equals the shortcut of an action that has none.
const QKeySequence none;
QKeySequence ctrl(int key)
{
    return QKeySequence(Qt::CTRL | key);
}

} // namespace

TEST(MenuBar1, MenusItemsCaptionsShortcutsAndKinds)
{
    const std::vector<Row> expected = {
        {"FileMenu", "&File", none},
        {"FileAddComic", "Add Book", ctrl(Qt::Key_O)},
        {"FileAddFolderofBooks", "Add Folder of Books", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"FileRemoveComic", "Remove Book", QKeySequence(Qt::Key_Delete)},
        separator("UntitledSeparator1"),
        {"FileAddCollection", "Add Collection", none},
        {"FileRemoveCollection", "Remove Collection", none},
        separator("UntitledSeparator2"),
        {"FileReadComic", "Read Book", ctrl(Qt::Key_R)},
        {"FileComicInfo", "Comic Info", ctrl(Qt::Key_I)},
        separator("UntitledSeparator0"),
        {"FileQuit", "&Quit", ctrl(Qt::Key_Q), QAction::QuitRole},
        {"EditMenu", "&Edit", none},
        {"EditUndo", "&Undo", ctrl(Qt::Key_Z)},
        separator("UntitledMenu1"),
        {"EditCut", "Cu&t", ctrl(Qt::Key_X)},
        {"EditCopy", "&Copy", ctrl(Qt::Key_C)},
        {"EditPaste", "&Paste", ctrl(Qt::Key_V)},
        {"EditClear", "&Delete", none},
        separator("UntitledMenu0"),
        {"EditSelectAll", "Select &All", ctrl(Qt::Key_A)},
        separator("UntitledSeparator"),
        {"EditPreferences", "Preferences...", none, QAction::PreferencesRole},
        {"HelpMenu", "Help", none},
        {"HelpAbout", "About Quarvel", none, QAction::AboutRole},
    };
    // Asking twice must give the same bar: one bar is shared by every caller.
    MenuBar1* bar = MenuBar1::instance();
    EXPECT_EQ(bar, MenuBar1::instance());
    const std::vector<Row> rows = rowsOf(bar);
    // Sizes are asserted first so the loop can index both vectors without running off either end.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Row& e = expected[i];
        EXPECT_EQ(r.name, e.name) << i;
        EXPECT_EQ(r.caption, e.caption) << e.name.toStdString();
        EXPECT_EQ(r.shortcut, e.shortcut) << e.name.toStdString();
        EXPECT_EQ(r.role, e.role) << e.name.toStdString();
        EXPECT_EQ(r.separator, e.separator) << e.name.toStdString();
        // A name must be unique under the bar, so that looking an item up by name finds exactly
        // one action.
        EXPECT_EQ(bar->findChildren<QAction*>(e.name).size(), 1)
            << "name not unique: " << e.name.toStdString();
        // Every row is looked up by name and must be enabled, titles and separators included.
        EXPECT_TRUE(bar->item(e.name)->isEnabled()) << e.name.toStdString();
    }
}

// The library window with the bar installed and a text field of its own, focused.
class MenuBarInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = frmMain::instance();
        // installMenuBar returns the names the window binds that the bar does not have; the first
        // fixture test expects this list to be empty.
        unbound = window->installMenuBar(MenuBar1::instance());
        field = new QLineEdit(window->centralWidget());
        field->show();
        window->show();
        window->activateWindow();
        // The tests that follow depend on keyboard focus, so a window that never becomes active
        // stops the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override { delete window; }

    QAction* item(const char* name) { return MenuBar1::instance()->item(QLatin1String(name)); }

    frmMain* window = nullptr;
    QLineEdit* field = nullptr;
    QStringList unbound;
};

TEST_F(MenuBarInWindow, EveryItemTheLibraryWindowBindsIsInTheBar)
{
    EXPECT_EQ(unbound, QStringList()) << "renamed or removed items leave their commands dead";
}

TEST_F(MenuBarInWindow, DeleteWhileTypingEditsTheTextAndRemovesNoBook)
{
    QSignalSpy removeBook(item("FileRemoveComic"), &QAction::triggered);
    field->setFocus();
    field->setText("abc");
    field->setCursorPosition(0);
    // Delete is Remove Book's shortcut, but a focused line edit takes the key: "abc" with the
    // cursor at 0 becomes "bc", and the spy stays at 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(field->text(), "bc");
    EXPECT_EQ(removeBook.count(), 0);

    // With the collections list focused, the same key reaches the item, and the count becomes 1.
    window->listCollections->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(removeBook.count(), 1);
}

TEST_F(MenuBarInWindow, EditItemsActOnTheFocusedTextField)
{
    field->setFocus();
    field->setText("hello");
    item("EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "hello");
    // Cut empties the field and leaves "hello" on the clipboard; pasting twice gives "hellohello",
    // and one undo takes back the second paste.
    item("EditCut")->trigger();
    EXPECT_EQ(field->text(), "");
    item("EditPaste")->trigger();
    item("EditPaste")->trigger();
    EXPECT_EQ(field->text(), "hellohello");
    item("EditUndo")->trigger();
    EXPECT_EQ(field->text(), "hello");
    // Selecting the first two characters of "hello" ("he") and clearing leaves "llo".
    field->setSelection(0, 2);
    item("EditClear")->trigger();
    EXPECT_EQ(field->text(), "llo");

    // In a read-only field, Cut and Delete leave the text as it is, even with all of it selected.
    field->setReadOnly(true);
    field->selectAll();
    item("EditCut")->trigger();
    item("EditClear")->trigger();
    EXPECT_EQ(field->text(), "llo") << "a read-only field is not changed";
}
