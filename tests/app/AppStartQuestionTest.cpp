#include "../catalogue/CatalogueTestSupport.h"
#include "FreshRun.h"
#include "ShownQuestion.h"
#include "TextReads.h"
#include "WheelTurn.h"
#include "WindowSystemInput.h"

#include "app/App.h"
#include "catalogue/Covers.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"
#include "reader/TolPicView.h"
#include "reader/frmReader.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

int openReaders()
{
    int open = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if ((qobject_cast<frmReader*>(window) || qobject_cast<frmReaderText*>(window)) && window->isVisible())
            ++open;
    }
    return open;
}

void closeReaders()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmReader*>(window) || qobject_cast<frmReaderText*>(window))
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A reader the library window opened on a book with a bookmark, its start step not yet run.
struct OpenedReader
{
    QPointer<QWidget> window;
    std::function<void()> startStep;
    std::function<int()> position; // the page on screen, or the top line
    std::function<int()> rotation; // the turn of the comic reader's view
};

// The running program, its library window showing the covers of a comic and a text book that both
// have a bookmark, and the real start questions.
class AppStartQuestion : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        startTheProgramAfresh();
        openNewLibrary();
        Prompt::setAsker({});
        const QString comic = home() + QStringLiteral("/pages.cbz");
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chapters.cbz")), comic)); // three pages
        m_comic = insertBook(QStringLiteral("Pages"), comic);
        const QString text = home() + QStringLiteral("/story.txt");
        QFile textFile(text);
        ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
        textFile.write(QByteArray("a line of the story\n").repeated(200));
        textFile.close();
        m_text = insertBook(QStringLiteral("Story"), text);
        for (const int row : {m_comic, m_text})
            ASSERT_TRUE(modDB::WriteCoverFile(row, QImage(QSize(200, 150), QImage::Format_RGB32), "JPEG"));
        library()->show();
        library()->LoadAllComicsToThumbView();
    }
    void TearDown() override
    {
        closeReaders();
        CatalogueTest::TearDown();
    }

    static frmMain* library() { return frmMain::instance(); }

    // Opens the book as a double-click on its cover does, and stops the reader's start step
    // from coming by itself.
    OpenedReader open(int row, int bookmark)
    {
        modDB::AddUpdateBookmark(row, bookmark);
        library()->ReadComicFromRowID(row);
        OpenedReader opened;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* comic = qobject_cast<frmReader*>(window); comic && comic->isVisible()) {
                comic->Timer1->stop();
                opened = {comic, [comic] { comic->Timer1_Action(); }, [comic] { return comic->OnPage; },
                          [comic] { return comic->Rotation; }};
            }
            if (auto* text = qobject_cast<frmReaderText*>(window); text && text->isVisible()) {
                text->Timer1->stop();
                text->Timer1_Action();
                waitForTextReads();
                text->Timer2->stop();
                opened = {text, [text] { text->Timer2_Action(); }, [text] { return text->topLine(); },
                          [] { return 0; }};
            }
        }
        return opened;
    }

    // A double-click on the comic's cover in the library window, as the user makes it.
    void doubleClickTheComicsCover()
    {
        TolThumbnailView* grid = library()->theThumbnailView;
        ASSERT_GE(grid->PictureCount(), 1);
        const QPoint at = grid->thumbPos(0) + QPoint(grid->Zoom() / 2, grid->Zoom() / 2);
        const quint64 madeAt = ++m_clicks * 60000;
        for (int click = 0; click < 2; ++click) {
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                const Qt::MouseButtons down =
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
                QMouseEvent event(type, at, grid->canvas()->mapToGlobal(at), Qt::LeftButton, down,
                                  Qt::NoModifier);
                event.setTimestamp(madeAt);
                QApplication::sendEvent(grid->canvas(), &event);
            }
        }
    }

    int m_comic = 0;
    int m_text = 0;
    quint64 m_clicks = 0;
};

} // namespace

TEST_F(AppStartQuestion, InputWithTheQuestionUpMovesNothingOpensNothingAndACloseKeepsTheBookmark)
{
    struct Case
    {
        const char* label;
        bool comic;
        std::function<void(QWidget* reader)> user; // with the question up
    };
    // The window system makes the window the user clicks the active one, though a question is up.
    const auto activate = [](QWidget* reader) { QApplication::setActiveWindow(reader); };
    const auto pageView = [](QWidget* reader) { return static_cast<frmReader*>(reader)->picviewPage; };
    const auto textField = [](QWidget* reader) { return static_cast<frmReaderText*>(reader)->txtBook; };
    const auto resize = [](QWidget* reader) { reader->resize(reader->width() - 100, reader->height() - 50); };
    bool refitHung = false;
    const Case cases[] = {
        {"comic reader, Rotate", true,
         [&](QWidget* reader) {
             activate(reader);
             QTest::keyClick(reader, Qt::Key_R, Qt::ControlModifier);
         }},
        {"comic reader, Right", true,
         [&](QWidget* reader) { QTest::keyClick(pageView(reader)->canPic, Qt::Key_Right); }},
        {"comic reader, a wheel turn", true,
         [&](QWidget* reader) {
             pageView(reader)->CanTurnPageNow = true;
             turnWheel(pageView(reader)->canPic);
         }},
        {"comic reader, a resize", true,
         [&](QWidget* reader) {
             resize(reader);
             // The window refits the page it stands on, and shows it. Only a hang reaches this bound.
             refitHung = !QTest::qWaitFor([&] { return !pageView(reader)->Picture().isNull(); }, 60000);
         }},
        {"comic reader, a double-click in the library window", true,
         [this](QWidget*) { doubleClickTheComicsCover(); }},
        {"text reader, Page Down", false,
         [&](QWidget* reader) { QTest::keyClick(textField(reader), Qt::Key_PageDown); }},
        {"text reader, a wheel turn", false,
         [&](QWidget* reader) { turnWheel(textField(reader)->viewport()); }},
        {"text reader, a resize", false,
         [&](QWidget* reader) {
             resize(reader);
             QCoreApplication::processEvents();
         }},
        {"text reader, a double-click in the library window", false,
         [this](QWidget*) { doubleClickTheComicsCover(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int row = c.comic ? m_comic : m_text;
        const int bookmark = c.comic ? 2 : 20 * 40;
        const OpenedReader reader = open(row, bookmark);
        ASSERT_TRUE(reader.window);
        int position = -1;
        int rotation = -1;
        int readers = -1;
        const bool hung = ShownQuestion::whileUp(reader.startStep, /*exposed=*/true, [&](QMessageBox*) {
            c.user(reader.window);
            position = reader.position();
            rotation = reader.rotation();
            readers = openReaders();
            reader.window->close();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(hung) << "the question stayed up after its reader closed: hung";
        ASSERT_FALSE(refitHung) << "the refit never showed the page: hung";
        EXPECT_EQ(position, 0) << "the reader moved under the question";
        EXPECT_EQ(rotation, 0) << "the reader's view turned under the question";
        EXPECT_EQ(readers, 1) << "a reader opened under the question";
        EXPECT_TRUE(reader.window.isNull()) << "the reader did not close";
        EXPECT_EQ(modDB::GetBookMarkForComicRowID(row), bookmark);
        closeReaders();
    }
}

namespace {
// What the child run is given: the HOME whose library it opens, the book it reads, the window the
// quit closes first, and how the quit comes.
const char* const kChildHome = "QUARVEL_TEST_CHILD_HOME";
const char* const kChildBook = "QUARVEL_TEST_CHILD_BOOK";
const char* const kChildFirst = "QUARVEL_TEST_CHILD_FIRST";
const char* const kChildQuit = "QUARVEL_TEST_CHILD_QUIT";

// How the program is ended with a reader's start question up, which holds the user's Ctrl+Q.
enum class Quit
{
    LibraryWindowClosed, // by the window system
    QuitCommand,         // App::shutdown, as the Quit command and the session's end ask for it
};
// Which of the question and its reader the quit closes first, of the windows it closes in no set
// order.
enum class First
{
    Question,
    Reader,
};
} // namespace

// Runs only as the child of AppStartQuestion.TheQuitWithTheQuestionUpKeepsTheBookmark (the test
// run leaves out a suite named ...Child). Starts as the program does on the library of the HOME
// given, opens the book as a double-click on its cover does and, once its start question is up,
// quits as told.
TEST(AppStartQuestionChild, QuitsWithTheStartQuestionUp)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by AppStartQuestion.TheQuitWithTheQuestionUpKeepsTheBookmark";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard messages;
    Prompt::setAsker({});
    const auto first = First(qEnvironmentVariableIntValue(kChildFirst));
    const auto quit = Quit(qEnvironmentVariableIntValue(kChildQuit));
    App::startUp();
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* question = ShownQuestion::find();
        if (!question)
            return;
        watch.stop();
        asked = true;
        // The window closed first is closed as the quit closes it.
        (first == First::Question ? question : question->parentWidget())->close();
        if (quit == Quit::LibraryWindowClosed)
            WindowSystemInput::close(frmMain::instance()->windowHandle());
        else
            App::instance()->shutdown();
    });
    QTimer::singleShot(0, App::instance(), [&watch] {
        App::instance()->Event_Open();
        frmMain::instance()->ReadComicFromRowID(qEnvironmentVariableIntValue(kChildBook));
        watch.start(10);
    });
    QApplication::exec();
    EXPECT_TRUE(asked) << "the quit came before the question";
}

TEST_F(AppStartQuestion, TheQuitWithTheQuestionUpKeepsTheBookmark)
{
    struct Case
    {
        const char* label;
        bool comic;
        Quit quit;
        First first;
    };
    const Case cases[] = {
        {"comic reader, library window closed, question first", true, Quit::LibraryWindowClosed,
         First::Question},
        {"comic reader, library window closed, reader first", true, Quit::LibraryWindowClosed, First::Reader},
        {"comic reader, quit, question first", true, Quit::QuitCommand, First::Question},
        {"comic reader, quit, reader first", true, Quit::QuitCommand, First::Reader},
        {"text reader, library window closed, question first", false, Quit::LibraryWindowClosed,
         First::Question},
        {"text reader, library window closed, reader first", false, Quit::LibraryWindowClosed, First::Reader},
        {"text reader, quit, question first", false, Quit::QuitCommand, First::Question},
        {"text reader, quit, reader first", false, Quit::QuitCommand, First::Reader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int row = c.comic ? m_comic : m_text;
        const int bookmark = c.comic ? 2 : 20 * 40;
        modDB::AddUpdateBookmark(row, bookmark);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildHome), home());
        environment.insert(QLatin1String(kChildBook), QString::number(row));
        environment.insert(QLatin1String(kChildFirst), QString::number(int(c.first)));
        environment.insert(QLatin1String(kChildQuit), QString::number(int(c.quit)));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AppStartQuestionChild.QuitsWithTheStartQuestionUp")});
        // Only a hang reaches this bound.
        ASSERT_TRUE(child.waitForFinished(60000)) << "the quit did not end";
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_EQ(modDB::GetBookMarkForComicRowID(row), bookmark);
    }
}
