#include "ComicReaderTest.h"
#include "FileBytes.h"
#include "ShownQuestion.h"

#include "controls/TolDBCanvas.h"
#include "reader/frmReaderText.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

enum class Reader
{
    Comic,
    Text
};

// A reader of a book with a bookmark, its window shown and its start step not yet run.
struct MarkedReader
{
    QPointer<QWidget> window;
    int row = 0;
    int storedBookmark = 0; // as the library keeps it: a page index, or a character position
    int bookmarked = 0;     // where the bookmark is: a page index, or a line
    std::function<void()> startStep;
    // Where the reader is: the page on screen, or the top line.
    std::function<int()> position;
    // The user moves through the book, as they would with the window's own input.
    std::function<void()> move;
};

// The start question as the user meets it: the real message box, which no asker answers.
class StartQuestion : public ComicReaderTest
{
protected:
    void SetUp() override
    {
        ComicReaderTest::SetUp();
        Prompt::setAsker({});
    }

    MarkedReader openMarked(Reader kind)
    {
        MarkedReader marked;
        if (kind == Reader::Comic) {
            const auto book = makeBook(QStringLiteral("Marked"), numberedPages(6));
            marked.row = book->dbRowID;
            marked.storedBookmark = marked.bookmarked = 3;
            storeBookmark(book, marked.storedBookmark);
            const QPointer<frmReader> reader = open(book);
            marked.window = reader.data();
            marked.startStep = [reader] { reader->Timer1_Action(); };
            marked.position = [reader] { return shownPage(*reader); };
            marked.move = [reader] { QTest::keyClick(reader->picviewPage->canPic, Qt::Key_Right); };
            return marked;
        }
        const QString file = m_files.filePath(QStringLiteral("Marked.txt"));
        writeBytes(file, QByteArray("a line of the book\n").repeated(200));
        marked.row = insertBook(QStringLiteral("Marked text"), file);
        marked.storedBookmark = 19 * 40;
        marked.bookmarked = 40;
        modDB::AddUpdateBookmark(marked.row, marked.storedBookmark);
        const QPointer<frmReaderText> reader = openText(modDB::ReturnTheComicFromRowID(marked.row));
        marked.window = reader.data();
        marked.startStep = [reader] { reader->Timer2_Action(); };
        marked.position = [reader] { return reader->topLine(); };
        marked.move = [reader] {
            reader->txtBook->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        };
        return marked;
    }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(StartQuestion, AReaderClosedAtAnyMomentOfItsOpeningClosesAndKeepsItsBookmark)
{
    // The window system's close of a window under a modal one is dropped; a test cannot send that
    // close here, so it asks that no modal window is up when it closes the reader.
    enum class Moment
    {
        BeforeTheStep, // held in the queue as the step begins
        AsTheQuestionShows,
        WithTheQuestionUp,
    };
    struct Case
    {
        const char* label;
        Reader reader;
        Moment close;
    };
    const Case cases[] = {
        {"comic reader, closed before the step", Reader::Comic, Moment::BeforeTheStep},
        {"comic reader, closed as the question shows", Reader::Comic, Moment::AsTheQuestionShows},
        {"comic reader, closed with the question up", Reader::Comic, Moment::WithTheQuestionUp},
        {"text reader, closed before the step", Reader::Text, Moment::BeforeTheStep},
        {"text reader, closed as the question shows", Reader::Text, Moment::AsTheQuestionShows},
        {"text reader, closed with the question up", Reader::Text, Moment::WithTheQuestionUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MarkedReader marked = openMarked(c.reader);
        if (c.close == Moment::BeforeTheStep)
            QTimer::singleShot(0, marked.window, [window = marked.window] { window->close(); });
        bool asked = false;
        bool blocked = false;
        const bool hung =
            ShownQuestion::whileUp(marked.startStep, c.close == Moment::WithTheQuestionUp, [&](QMessageBox*) {
                asked = true;
                blocked = QGuiApplication::modalWindow() != nullptr;
                marked.window->close();
            });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, c.close != Moment::BeforeTheStep);
        EXPECT_FALSE(blocked) << "a modal question blocks its reader, and a close would be dropped";
        EXPECT_FALSE(hung) << "the question stayed up after its reader closed";
        EXPECT_EQ(ShownQuestion::find(), nullptr);
        EXPECT_TRUE(marked.window.isNull()) << "the reader did not close";
        EXPECT_EQ(modDB::GetBookMarkForComicRowID(marked.row), marked.storedBookmark);
    }
}

TEST_F(StartQuestion, TheAnswerTurnsToTheBookmarkOrLeavesAPlaceTheUserMovedTo)
{
    struct Case
    {
        const char* label;
        Reader reader;
        bool move; // with the question up
        bool turn; // the answer: "Turn to Bookmark" or "Start at the beginning"
    };
    const Case cases[] = {
        {"comic reader, turned to the bookmark", Reader::Comic, false, true},
        {"comic reader, started at the beginning", Reader::Comic, false, false},
        {"comic reader, a page turned, then turned to the bookmark", Reader::Comic, true, true},
        {"comic reader, a page turned, then started at the beginning", Reader::Comic, true, false},
        {"text reader, turned to the bookmark", Reader::Text, false, true},
        {"text reader, started at the beginning", Reader::Text, false, false},
        {"text reader, scrolled, then turned to the bookmark", Reader::Text, true, true},
        {"text reader, scrolled, then started at the beginning", Reader::Text, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MarkedReader marked = openMarked(c.reader);
        bool blocked = false;
        int moved = -1; // where the user's move left the reader
        const bool hung = ShownQuestion::whileUp(marked.startStep, /*exposed=*/true, [&](QMessageBox* box) {
            blocked = QGuiApplication::modalWindow() != nullptr;
            if (c.move) {
                marked.move();
                moved = marked.position();
            }
            ShownQuestion::answer(box, c.turn ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        });
        EXPECT_FALSE(blocked) << "a modal question blocks its reader's input";
        EXPECT_FALSE(hung) << "the answer did not end the question";
        if (c.move) {
            EXPECT_GT(moved, 0) << "the move went nowhere";
        }
        const int expected = c.move ? moved : c.turn ? marked.bookmarked : 0;
        ASSERT_TRUE(marked.window);
        EXPECT_EQ(marked.position(), expected);
        marked.window->close();
    }
}

TEST_F(StartQuestion, ARefitBeforeTheStartStepStoresNoBookmark)
{
    struct Case
    {
        const char* label;
        std::function<void(frmReader&)> refit;
    };
    const Case cases[] = {
        {"a resize by the window system", [](frmReader& reader) { reader.resize(500, 400); }},
        {"full screen", [](frmReader& reader) { reader._ZoomFullScreen_Action(); }},
        {"a rotation", [](frmReader& reader) { reader._ZoomRotateClockwise_Action(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto book = makeBook(QStringLiteral("Refitted"), numberedPages(6));
        storeBookmark(book, 3);
        QPointer<frmReader> reader = open(book);
        c.refit(*reader);
        // The refit may show the page the reader stands on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !reader->picviewPage->Picture().isNull(); }));
        EXPECT_EQ(bookmarkOf(book), 3);
        reader->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reader.isNull());
        EXPECT_EQ(bookmarkOf(book), 3) << "the close kept a bookmark the refit stored";
    }
}
