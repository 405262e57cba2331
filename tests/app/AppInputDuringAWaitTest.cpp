#include "../catalogue/CatalogueTestSupport.h"
#include "FreshRun.h"
#include "WindowSystemInput.h"

#include "app/App.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/Covers.h"
#include "catalogue/theComic.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"
#include "library/toolMain.h"
#include "reader/frmReader.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QSemaphore>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace {

// Where the user's input lands in the library window, in its own coordinates.
struct Targets
{
    QWindow* window;
    std::function<QPoint(int index)> cover;
    QPoint readBook;
    QPoint search;
    QPoint collection;
};

// What the user's input brought about: the books opened in readers, the covers selected, the
// search text and the books of the collection.
struct Outcome
{
    QStringList opened;
    QList<int> selected;
    QString search;
    QList<int> collected;

    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o)
    {
        return out << "opened " << o.opened.join(',').toStdString() << ", selected "
                   << numbers(o.selected).toStdString() << ", search '" << o.search.toStdString()
                   << "', collected " << numbers(o.collected).toStdString();
    }
    static QString numbers(const QList<int>& list)
    {
        QStringList names;
        for (const int n : list)
            names << QString::number(n);
        return names.join(',');
    }
};

class AppInputDuringAWait : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        startTheProgramAfresh();
        openNewLibrary();
        for (const char* name : {"First", "Second", "Third"})
            books << addBook(QString::fromLatin1(name));
        collection = modDB::AddNewCollection();
        modDB::RenameCollectionAtRowID(collection, QStringLiteral("Kept"));
        library = frmMain::instance();
        library->RefreshCategoryListFromDB();
        library->show();
        library->toolMain1->toolSearch->trigger();
        library->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(library));
    }
    void TearDown() override
    {
        reset();
        library->toolMain1->toolSearch->trigger();
        CatalogueTest::TearDown();
    }

    // The book's row id.
    int addBook(const QString& name)
    {
        const QString file = home() + QLatin1Char('/') + name + QStringLiteral(".cbz");
        EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("deflated.cbz")), file));
        QImage cover(60, 90, QImage::Format_RGB32);
        cover.fill(Qt::darkBlue);
        const int rowId = insertBook(name, file);
        EXPECT_TRUE(modDB::WriteCoverFile(rowId, cover, "JPEG"));
        return rowId;
    }

    // The library window as the user finds it: every book in the grid, none selected or opened, an
    // empty search field, an empty collection.
    void reset()
    {
        for (const int book : modDB::CollectionMemberRowIDs(collection))
            modDB::RemoveComicFromCollection(book, collection);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmReader*>(window))
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        library->txtSearch->clear();
        library->LoadAllComicsToThumbView();
        library->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(library));
        // No click of the last case pairs with one of the next into a double-click.
        const int apart = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        ASSERT_TRUE(QTest::qWaitFor(
            [apart] { return WindowSystemInput::now() > WindowSystemInput::latestStamp() + apart; }, 5000));
    }

    Targets targets() const
    {
        TolThumbnailView* grid = library->theThumbnailView;
        QWidget* readBook = library->toolMain1->widgetForAction(library->toolMain1->toolViewComic);
        const QListWidget* list = library->listCollections;
        const QPoint collectionRow = list->visualItemRect(list->item(1)).center();
        return {library->windowHandle(),
                [this, grid](int index) {
                    return grid->canvas()->mapTo(library, grid->thumbPos(index) + QPoint(20, 20));
                },
                readBook->mapTo(library, readBook->rect().center()),
                library->txtSearch->mapTo(library, library->txtSearch->rect().center()),
                list->viewport()->mapTo(library, collectionRow)};
    }

    Outcome outcome() const
    {
        Outcome now{{},
                    library->theThumbnailView->SelectedThumbs(),
                    library->txtSearch->text(),
                    modDB::CollectionMemberRowIDs(collection)};
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* reader = qobject_cast<frmReader*>(window); reader && reader->myComic)
                now.opened << reader->myComic->Name;
        }
        return now;
    }

    frmMain* library = nullptr;
    QList<int> books;
    int collection = 0;
};

} // namespace

// The user's clicks and keys made while the window's thread waits reach the windows once the wait
// is over, as the window system brought them: the same as after a wait that leaves them in the
// window system's queue all along, which is the reference each row is held to, besides what the
// user plainly meant.
TEST_F(AppInputDuringAWait, InputMadeDuringAWaitActsAsMadeOnceTheWaitIsOver)
{
    using Input = std::function<void(const Targets&)>;
    struct Case
    {
        const char* label;
        Input input;
        // What the user meant, where it is plain; else what the reference gives.
        std::optional<Outcome> meant;
    };
    using namespace WindowSystemInput;
    const Case cases[] = {
        {"a click on a cover, then on Read Book",
         [](const Targets& t) {
             mouseClick(t.window, t.cover(1));
             mouseClick(t.window, t.readBook);
         },
         Outcome{{"Second"}, {1}, {}, {}}},
        {"a click on a cover, then Ctrl+R",
         [](const Targets& t) {
             mouseClick(t.window, t.cover(2));
             keyClick(t.window, Qt::Key_R, Qt::ControlModifier);
         },
         Outcome{{"Third"}, {2}, {}, {}}},
        {"a double-click on a cover",
         [](const Targets& t) {
             const ulong at = now();
             mouseClick(t.window, t.cover(0), at);
             mouseClick(t.window, t.cover(0), at + 50);
         },
         Outcome{{"First"}, {0}, {}, {}}},
        {"two clicks on a cover, 0.6 s apart",
         [](const Targets& t) {
             const ulong at = now();
             mouseClick(t.window, t.cover(0), at);
             mouseClick(t.window, t.cover(0), at + 600);
         },
         Outcome{{}, {0}, {}, {}}},
        {"a click on a cover, then a drag from another",
         [](const Targets& t) {
             mouseClick(t.window, t.cover(0));
             mouseDrag(t.window, t.cover(2), t.cover(1));
         },
         std::nullopt},
        {"a cover dragged onto a collection, the button held past the drag's delay",
         [](const Targets& t) { mouseDrag(t.window, t.cover(1), t.collection, 400); },
         Outcome{{}, {1}, {}, {books[1]}}},
        {"a click in the search field, then keys",
         [](const Targets& t) {
             mouseClick(t.window, t.search);
             keyClick(t.window, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
             keyClick(t.window, Qt::Key_Backspace);
             keyClick(t.window, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
             keyClick(t.window, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
         },
         Outcome{{}, {}, QStringLiteral("ab"), {}}},
    };
    // A wait for the program's own work, whose input stays in the window system's queue, and one
    // the quit must reach, which takes the input in and gives it back; each ends once it has had
    // the input it could take.
    struct Wait
    {
        const char* label;
        std::function<void(QSemaphore& ends)> wait;
        bool takesInputIn;
    };
    const Wait waits[] = {
        {"the program's own work", [](QSemaphore& ends) { BackgroundWork::run([&ends] { ends.acquire(); }); },
         false},
        {"work the quit stops",
         [](QSemaphore& ends) { BackgroundWork::runStoppable([&ends] { ends.acquire(); }); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<Outcome> reference;
        for (const Wait& w : waits) {
            SCOPED_TRACE(w.label);
            reset();
            const Outcome before = outcome();
            QSemaphore ends;
            QTimer::singleShot(0, [&] {
                c.input(targets());
                const bool takenIn = QTest::qWaitFor(
                    [&] {
                        return !w.takesInputIn || QWindowSystemInterface::windowSystemEventsQueued() == 0;
                    },
                    60000);
                EXPECT_TRUE(takenIn);
                ends.release();
            });
            w.wait(ends);
            EXPECT_EQ(outcome(), before) << "input reached the windows inside the wait";
            EXPECT_TRUE(QTest::qWaitFor(
                [] { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }, 60000));
            QCoreApplication::processEvents();
            const Outcome after = outcome();
            if (!reference) {
                reference = after;
                continue;
            }
            EXPECT_EQ(after, *reference);
        }
        if (c.meant) {
            EXPECT_EQ(*reference, *c.meant);
        }
    }
}
