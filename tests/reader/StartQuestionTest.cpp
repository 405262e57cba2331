#include "ComicReaderTest.h"
#include "FileBytes.h"
#include "ShownQuestion.h"
#include "WheelTurn.h"

#include "controls/TolDBCanvas.h"
#include "reader/frmGoToPage.h"
#include "reader/frmReaderText.h"
#include "reader/menuReader.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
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
        marked.move = [reader] { QTest::keyClick(reader->txtBook, Qt::Key_PageDown); };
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
        ASSERT_FALSE(hung) << "the question stayed up after its reader closed: hung";
        EXPECT_EQ(asked, c.close != Moment::BeforeTheStep);
        EXPECT_FALSE(blocked) << "a modal question blocks its reader, and a close would be dropped";
        EXPECT_EQ(ShownQuestion::find(), nullptr);
        EXPECT_TRUE(marked.window.isNull()) << "the reader did not close";
        EXPECT_EQ(modDB::GetBookMarkForComicRowID(marked.row), marked.storedBookmark);
    }
}

TEST_F(StartQuestion, TheAnswerAloneDecidesWhereTheReaderStarts)
{
    enum class Answer
    {
        Turn,   // "Turn to Bookmark"
        Start,  // "Start at the beginning"
        Escape, // as the cancel button
    };
    struct Case
    {
        const char* label;
        Reader reader;
        bool move; // tried with the question up: it goes to the question alone
        Answer answer;
    };
    const Case cases[] = {
        {"comic reader, turned to the bookmark", Reader::Comic, false, Answer::Turn},
        {"comic reader, started at the beginning", Reader::Comic, false, Answer::Start},
        {"comic reader, Escape", Reader::Comic, false, Answer::Escape},
        {"comic reader, a page turn tried, then turned to the bookmark", Reader::Comic, true, Answer::Turn},
        {"comic reader, a page turn tried, then started at the beginning", Reader::Comic, true,
         Answer::Start},
        {"text reader, turned to the bookmark", Reader::Text, false, Answer::Turn},
        {"text reader, started at the beginning", Reader::Text, false, Answer::Start},
        {"text reader, Escape", Reader::Text, false, Answer::Escape},
        {"text reader, a scroll tried, then turned to the bookmark", Reader::Text, true, Answer::Turn},
        {"text reader, a scroll tried, then started at the beginning", Reader::Text, true, Answer::Start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MarkedReader marked = openMarked(c.reader);
        bool modal = false;
        int before = -1; // where the reader was before the tried move
        int moved = -1;  // and where the move left it
        const bool hung = ShownQuestion::whileUp(marked.startStep, /*exposed=*/true, [&](QMessageBox* box) {
            modal = QGuiApplication::modalWindow() != nullptr;
            if (c.move) {
                before = marked.position();
                marked.move();
                moved = marked.position();
            }
            if (c.answer == Answer::Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                ShownQuestion::answer(box, c.answer == Answer::Turn ? QMessageBox::AcceptRole
                                                                    : QMessageBox::RejectRole);
        });
        ASSERT_FALSE(hung) << "the answer did not end the question: hung";
        EXPECT_FALSE(modal) << "a modal question would drop its reader's close";
        if (c.move) {
            EXPECT_EQ(moved, before) << "the reader moved under the question";
        }
        ASSERT_TRUE(marked.window);
        EXPECT_EQ(marked.position(), c.answer == Answer::Turn ? marked.bookmarked : 0);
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
        // The refit may show the page the reader stands on. Only a hang reaches this bound.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reader->picviewPage->Picture().isNull(); }, 60000))
            << "the refit never showed the page: hung";
        EXPECT_EQ(bookmarkOf(book), 3);
        reader->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reader.isNull());
        EXPECT_EQ(bookmarkOf(book), 3) << "the close kept a bookmark the refit stored";
    }
}

TEST_F(StartQuestion, AMoveBeforeTheStartStepLeavesAnOfferedBookmarkToTheAnswer)
{
    using Move = std::function<void(frmReader&)>;
    const Move right = [](frmReader& reader) { QTest::keyClick(reader.picviewPage->canPic, Qt::Key_Right); };
    const Move wheel = [](frmReader& reader) {
        reader.picviewPage->CanTurnPageNow = true;
        turnWheel(reader.picviewPage->canPic);
    };
    const Move goToPage3 = [](frmReader& reader) {
        reader.menu->item(QStringLiteral("PageGoToPage"))->trigger();
        frmGoToPage* dialog = reader.findChild<frmGoToPage*>();
        dialog->slidePage->setValue(2);
        QTest::keyClick(dialog, Qt::Key_Return);
    };
    enum class End
    {
        ClosedBeforeTheStep,
        ClosedUnderTheQuestion,
        Turn,  // "Turn to Bookmark"
        Start, // "Start at the beginning"
        Step,  // the step, with no bookmark to offer
    };
    struct Case
    {
        const char* label;
        Move move;
        int moved; // the page the move shows
        int bookmark;
        End end;
        int page;   // on screen once the step has ended, the reader open
        int stored; // the bookmark once the reader has closed
    };
    const Case cases[] = {
        {"Right, then closed before the step", right, 1, 4, End::ClosedBeforeTheStep, -1, 4},
        {"the wheel, then closed under the question", wheel, 1, 4, End::ClosedUnderTheQuestion, -1, 4},
        {"Go To Page, then closed under the question", goToPage3, 2, 4, End::ClosedUnderTheQuestion, -1, 4},
        {"Right, then turned to the bookmark", right, 1, 4, End::Turn, 4, 4},
        {"the wheel, then started at the beginning", wheel, 1, 4, End::Start, 0, 0},
        {"Go To Page, then started at the beginning", goToPage3, 2, 4, End::Start, 0, 0},
        // With no bookmark to offer, the page turned to stays and its bookmark is stored.
        {"no bookmark: Right, then closed before the step", right, 1, 0, End::ClosedBeforeTheStep, -1, 1},
        {"no bookmark: the wheel, then the step", wheel, 1, 0, End::Step, 1, 1},
        {"a bookmark at page 2: Go To Page, then the step", goToPage3, 2, 1, End::Step, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto book = makeBook(QStringLiteral("Early"), numberedPages(6));
        storeBookmark(book, c.bookmark);
        QPointer<frmReader> reader = open(book);
        c.move(*reader);
        EXPECT_EQ(shownPage(*reader), c.moved) << "the move did not show its page";
        bool asked = false;
        if (c.end != End::ClosedBeforeTheStep) {
            const bool hung = ShownQuestion::whileUp(
                [&] { reader->Timer1_Action(); }, /*exposed=*/true,
                [&](QMessageBox* box) {
                    asked = true;
                    if (c.end == End::ClosedUnderTheQuestion)
                        reader->close();
                    else
                        ShownQuestion::answer(box, c.end == End::Turn ? QMessageBox::AcceptRole
                                                                      : QMessageBox::RejectRole);
                });
            ASSERT_FALSE(hung) << "the question was never ended: hung";
        }
        EXPECT_EQ(asked, c.end != End::ClosedBeforeTheStep && c.end != End::Step);
        if (c.page >= 0) {
            ASSERT_TRUE(reader);
            EXPECT_EQ(shownPage(*reader), c.page);
            EXPECT_EQ(reader->OnPage, c.page);
        }
        if (reader)
            reader->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reader.isNull());
        EXPECT_EQ(bookmarkOf(book), c.stored);
    }
}

TEST_F(StartQuestion, EachAnswerTakesEffectWhenGivenWhateverOtherQuestionIsUp)
{
    struct Case
    {
        const char* label;
        bool textFirst; // the text reader's question is answered first
    };
    const Case cases[] = {
        {"the comic reader's question answered first", false},
        {"the text reader's question answered first", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MarkedReader comic = openMarked(Reader::Comic);
        const MarkedReader text = openMarked(Reader::Text);
        // A question no one answers would hold a step that waits for its answer for good: it is
        // answered after a minute, and the test fails as hung.
        bool hung = false;
        QTimer bound;
        QObject::connect(&bound, &QTimer::timeout, [&hung] {
            if (QMessageBox* box = ShownQuestion::find()) {
                hung = true;
                ShownQuestion::answer(box, QMessageBox::RejectRole);
            }
        });
        bound.start(60000);
        comic.startStep();
        text.startStep();
        ASSERT_FALSE(hung) << "a step waited for its question's answer: hung";
        ASSERT_NE(ShownQuestion::find(comic.window), nullptr);
        ASSERT_NE(ShownQuestion::find(text.window), nullptr);
        const MarkedReader& first = c.textFirst ? text : comic;
        const MarkedReader& second = c.textFirst ? comic : text;
        // The first turns to its bookmark, the second starts at the beginning.
        ShownQuestion::answer(ShownQuestion::find(first.window), QMessageBox::AcceptRole);
        EXPECT_EQ(first.position(), first.bookmarked) << "the answer waited for the other question";
        EXPECT_NE(ShownQuestion::find(second.window), nullptr) << "one answer ended both questions";
        ShownQuestion::answer(ShownQuestion::find(second.window), QMessageBox::RejectRole);
        EXPECT_EQ(second.position(), 0);
        EXPECT_EQ(first.position(), first.bookmarked);
        EXPECT_FALSE(hung) << "an answer waited for the other question's: hung";
        comic.window->close();
        text.window->close();
    }
}
