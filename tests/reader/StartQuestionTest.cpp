#include "ComicReaderTest.h"
#include "FileBytes.h"

#include "controls/TolDBCanvas.h"
#include "reader/frmReaderText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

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
    // How long a question may stay up before the test answers it "Start at the beginning": only a
    // bound that keeps a question no one closes from hanging the run.
    static constexpr int kHangBound = 5000;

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

    // The question on screen, if any.
    static QMessageBox* shownQuestion()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Clicks the question's button of that role, as the user would.
    static void answer(QMessageBox* box, QMessageBox::ButtonRole role)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == role) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "the question has no button of role " << role;
    }

    // Runs the reader's start step while `up` acts on the question once it is on screen (shown,
    // and exposed too when `exposed`); the step returns once the question is over. True when the
    // test had to answer a question still up at the bound.
    static bool runStep(const MarkedReader& marked, bool exposed, const std::function<void(QMessageBox*)>& up)
    {
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QMessageBox* box = shownQuestion();
            if (!box || (exposed && !box->windowHandle()->isExposed()))
                return;
            user.stop();
            up(box);
        });
        bool hung = false;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [&hung] {
            if (QMessageBox* box = shownQuestion()) {
                hung = true;
                answer(box, QMessageBox::RejectRole);
            }
        });
        user.start();
        bound.start(kHangBound);
        marked.startStep();
        return hung;
    }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(StartQuestion, AReaderClosedAtAnyMomentOfItsOpeningClosesAndKeepsItsBookmark)
{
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
        const bool hung = runStep(marked, c.close == Moment::WithTheQuestionUp, [&](QMessageBox*) {
            asked = true;
            blocked = QGuiApplication::modalWindow() != nullptr;
            marked.window->close();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, c.close != Moment::BeforeTheStep);
        EXPECT_FALSE(blocked) << "a modal question blocks its reader, and a close would be dropped";
        EXPECT_FALSE(hung) << "the question stayed up after its reader closed";
        EXPECT_EQ(shownQuestion(), nullptr);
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
        const bool hung = runStep(marked, /*exposed=*/true, [&](QMessageBox* box) {
            blocked = QGuiApplication::modalWindow() != nullptr;
            if (c.move) {
                marked.move();
                moved = marked.position();
            }
            answer(box, c.turn ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        });
        EXPECT_FALSE(blocked) << "a modal question blocks its reader's input";
        EXPECT_FALSE(hung);
        if (c.move) {
            EXPECT_GT(moved, 0) << "the move went nowhere";
        }
        const int expected = c.move ? moved : c.turn ? marked.bookmarked : 0;
        ASSERT_TRUE(marked.window);
        EXPECT_EQ(marked.position(), expected);
        marked.window->close();
    }
}
