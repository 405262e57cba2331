#include "QuitChild.h"
#include "ShownQuestion.h"

#include "catalogue/modDB.h"
#include "reader/frmGoToPage.h"
#include "reader/frmReader.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The child's text book: a story long enough to be left at a bookmark within it.
constexpr char kStoryLine[] = "a line of the story\n";
constexpr int kStoryLines = 200;

// The bookmark the child's book is left at when its reader is to ask where to start: the comic's
// last page of three, the story's twentieth line.
int bookmarkOf(bool comic)
{
    return comic ? 2 : 20 * 40;
}

// The reader the library window opened.
QWidget* theReader()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if ((qobject_cast<frmReader*>(window) || qobject_cast<frmReaderText*>(window)) && window->isVisible())
            return window;
    }
    return nullptr;
}

// The window made the active one, as the window system makes the window the user clicks.
void activate(QWidget* window)
{
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// Ctrl+Q as the window system brings it to the window, taken in; whether the program quits.
bool quitKeysQuitFrom(QWidget* window)
{
    WindowSystemInput::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    // Only a hang reaches this bound: the keys are taken in at the next turn of the event loop.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }, 60000));
    return App::instance()->quitting();
}

// What stands over the reader when the user first presses Ctrl+Q, by the child's command: nothing
// (""), the reader's start question ("question"), or the comic reader's Go To Page window ("go to
// page"). Puts it up; the windows it keeps the keys from, and how the user ends it. Nothing over the
// reader keeps nothing.
struct Over
{
    QList<QPointer<QWidget>> keptFrom;
    std::function<void()> end;
};

Over putUpOver(QWidget* reader, const QString& what)
{
    if (what == QLatin1String("question")) {
        // Only a hang reaches this bound: the question comes once the book is shown.
        EXPECT_TRUE(QTest::qWaitFor([reader] { return ShownQuestion::find(reader) != nullptr; }, 60000));
        QPointer<QMessageBox> question = ShownQuestion::find(reader);
        if (!question)
            return {};
        activate(question);
        return {{QPointer<QWidget>(question.data()), reader},
                [question] { ShownQuestion::answer(question, QMessageBox::RejectRole); }};
    }
    if (what == QLatin1String("go to page")) {
        static_cast<frmReader*>(reader)->_PageGoToPage_Action();
        QPointer<frmGoToPage> dialog = reader->findChild<frmGoToPage*>();
        EXPECT_TRUE(dialog && dialog->isModal());
        if (!dialog)
            return {};
        activate(dialog);
        return {{QPointer<QWidget>(dialog.data()), reader}, [dialog] { dialog->close(); }};
    }
    return {};
}

} // namespace

// Runs only as the child of TheQuitKeys. Starts as the program does, opens its book from the
// library window, the user's last place in it kept when a question is to come, and presses Ctrl+Q
// on the reader: with something modal over the reader first, which keeps the keys until the user
// has ended it; or while the page is set as the desktop picture, once the desktop's tool runs.
TEST(QuitChild, QuitsByItsKeysFromAReader)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by TheQuitKeys.QuitFromEveryReaderOnceNothingModalKeepsThem";
    const QStringList command = qEnvironmentVariable(kChildCommand).split(QLatin1Char(','));
    const bool comic = command.first() == QLatin1String("comic");
    const QString over = command.value(1);
    runTheProgram([comic, over](frmMain* library) {
        Prompt::setAsker({}); // the real questions
        const int row = addTheChildsBook();
        if (over == QLatin1String("question"))
            modDB::AddUpdateBookmark(row, bookmarkOf(comic));
        library->ReadComicFromRowID(row);
        QWidget* reader = theReader();
        ASSERT_TRUE(reader) << "no reader opened";
        activate(reader);
        const auto quit = [reader] {
            if (!quitKeysQuitFrom(reader)) {
                ADD_FAILURE() << "Ctrl+Q on the reader did not quit";
                App::instance()->shutdown();
            }
        };
        if (over == QLatin1String("desktop picture")) {
            auto* reading = static_cast<frmReader*>(reader);
            QTimer::singleShot(0, reading, [reading] { reading->SetPageAsBackground(); });
            // The keys come inside the wait for the tool, as soon as it runs.
            auto* watch = new QTimer(reading);
            QObject::connect(watch, &QTimer::timeout, [watch, quit] {
                if (!ToolRuns(qEnvironmentVariable(kToolRuns)).any())
                    return;
                watch->stop();
                quit();
            });
            watch->start(10);
            return;
        }
        const Over up = putUpOver(reader, over);
        for (const QPointer<QWidget>& window : up.keptFrom) {
            if (window && quitKeysQuitFrom(window)) {
                ADD_FAILURE() << "the quit passed what was up over the reader";
                return;
            }
        }
        if (up.end) {
            up.end();
            activate(reader);
        }
        quit();
    });
}

TEST(TheQuitKeys, QuitFromEveryReaderOnceNothingModalKeepsThem)
{
    const QuitRun::BookMaker story = textBook(QStringLiteral("Story.txt"), kStoryLine, kStoryLines);
    struct Case
    {
        const char* command;
        QuitRun::BookMaker book;
        QuitRun::StandIn standIn;
    };
    const Case cases[] = {
        {"comic", numberedZipBook(3), {}},
        {"text", story, {}},
        {"comic,question", numberedZipBook(3), {}},
        {"text,question", story, {}},
        {"comic,go to page", numberedZipBook(3), {}},
        // The keys go on during the wait for the desktop's tool, which the quit stops.
        {"comic,desktop picture", numberedZipBook(3), {QStringLiteral("gconftool-2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QuitRun run(QStringLiteral("QuitChild.QuitsByItsKeysFromAReader"), c.standIn, c.book,
                          QString::fromLatin1(c.command));
        if (c.standIn.tool.isEmpty())
            run.expectEnded();
        else
            run.expectEndedWithNoToolLeft();
    }
}
