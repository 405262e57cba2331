#include "PromptGuard.h"
#include "QuitChild.h"

#include "app/App.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/BookText.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace {
// The child's long book: three slices of the read, and many more of its field.
constexpr char kLongBookLine[] = "A line of a long story.\n";
constexpr int kLongBookLines = 3 * 1024 * 1024 / 24 + 1;

// The slices of the child's book its read came to, in all.
std::atomic<int> slicesBegun{0};

// The user's quit as the window system brings it to the library window: the Quit command's keys,
// the window brought to the front first, or the window's close.
void quit(frmMain* library)
{
    if (qEnvironmentVariable(kChildCommand) == QLatin1String("close")) {
        WindowSystemInput::close(library->windowHandle());
        return;
    }
    library->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(library));
    WindowSystemInput::keyClick(library->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
}
} // namespace

// Runs only as the child of QuitWhileATextBookIsRead. Starts as the program does, opens a text book
// of three slices in the text reader, and quits as the user would once its read has begun. The read
// is held before its first slice until the quit begins, as a slow disk would hold it.
TEST(QuitChild, QuitsWhileATextBookIsRead)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileATextBookIsRead.EndsAtOnceAndStopsTheRead";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    BookText::setBeforeEachSlice([] {
        if (slicesBegun++ > 0)
            return;
        // The quit's stop tells no one when it begins: the hold looks for it again and again.
        while (!WorkStops::stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    App::startUp();
    QTimer quitOnceTheReadBegins;
    QTimer::singleShot(0, App::instance(), [&quitOnceTheReadBegins] {
        App::instance()->Event_Open();
        frmMain* library = frmMain::instance();
        library->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(library));
        QObject::connect(&quitOnceTheReadBegins, &QTimer::timeout, [&quitOnceTheReadBegins, library] {
            if (slicesBegun == 0)
                return;
            quitOnceTheReadBegins.stop();
            quit(library);
        });
        quitOnceTheReadBegins.start(10);
        auto book = std::make_shared<theComic>();
        book->Name = QStringLiteral("Long");
        book->File = qEnvironmentVariable(kChildBook);
        book->BookType = BookTypeText;
        auto* reader = new frmReaderText;
        reader->myBook = book;
    });
    QApplication::exec();
    EXPECT_EQ(slicesBegun, 1) << "the read went on past the quit";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* reader = qobject_cast<frmReaderText*>(window)) {
            EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty()) << "a text was shown once the program quit";
        }
    }
}

// Runs only as the child of QuitWhileATextBookIsRead. Starts as the program does, opens a PDF book in
// the text reader, and quits as the user would while the book is copied into its work folder for
// pdftotext, the copy held until the quit has begun.
TEST(QuitChild, QuitsWhileAPdfIsCopiedForItsText)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileATextBookIsRead.EndsAtOnceAndStopsTheRead";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    static std::atomic<bool> copying{false};
    WorkFolder::setBeforeEachCopyChunk([] {
        copying = true;
        while (!WorkStops::stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    App::startUp();
    QTimer quitOnceCopying;
    QTimer::singleShot(0, App::instance(), [&quitOnceCopying] {
        App::instance()->Event_Open();
        frmMain* library = frmMain::instance();
        QObject::connect(&quitOnceCopying, &QTimer::timeout, [&quitOnceCopying, library] {
            if (!copying)
                return;
            quitOnceCopying.stop();
            quit(library);
        });
        quitOnceCopying.start(10);
        auto book = std::make_shared<theComic>();
        book->Name = QStringLiteral("Paper");
        book->File = qEnvironmentVariable(kChildBook);
        book->dbRowID = kChildBookRow;
        auto* reader = new frmReaderText;
        reader->myBook = book;
    });
    QApplication::exec();
    WorkFolder::setBeforeEachCopyChunk({});
}

// Runs only as the child of QuitWhileATextBookIsRead. Starts as the program does, opens a long text
// book in the text reader, and quits as the user would once the first slice of its text is in the
// field: the field takes the rest a slice at a time, the quit acted on in between.
TEST(QuitChild, QuitsWhileATextIsSetIntoItsField)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileATextBookIsRead.EndsAtOnceAndStopsTheRead";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    App::startUp();
    qsizetype set = 0;
    QTimer::singleShot(0, App::instance(), [&set] {
        App::instance()->Event_Open();
        frmMain* library = frmMain::instance();
        auto book = std::make_shared<theComic>();
        book->Name = QStringLiteral("Long");
        book->File = qEnvironmentVariable(kChildBook);
        book->BookType = BookTypeText;
        auto* reader = new frmReaderText;
        reader->myBook = book;
        QObject::connect(reader->txtBook->document(), &QTextDocument::contentsChange, library,
                         [&set, library](int, int, int added) {
                             if (std::exchange(set, set + added) == 0)
                                 QMetaObject::invokeMethod(
                                     library, [library] { quit(library); }, Qt::QueuedConnection);
                         });
    });
    QApplication::exec();
    EXPECT_GT(set, 0) << "no text was set";
    EXPECT_LT(set, kLongBookLines * qsizetype(sizeof kLongBookLine - 1) / 2)
        << "the text was set on past the quit";
}

TEST(QuitWhileATextBookIsRead, EndsAtOnceAndStopsTheRead)
{
    // The read of the book waits for its first slice until the quit begins, the copy of a PDF book
    // for its text waits for its first chunk, or the field has the first slice of the book's text:
    // the quit is acted on meanwhile, stops the read, the copy or the setting of the text there and
    // ends the program, the reader touching its book no more.
    const auto longBook = [](const QDir& home) {
        const QString book = home.filePath(QStringLiteral("Long.txt"));
        QFile file(book);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kLongBookLine).repeated(kLongBookLines));
        return book;
    };
    struct Case
    {
        const char* label;
        const char* child;
        QuitRun::BookMaker book;
    };
    const Case cases[] = {
        {"a text book read", "QuitChild.QuitsWhileATextBookIsRead", longBook},
        {"a PDF book copied for its text", "QuitChild.QuitsWhileAPdfIsCopiedForItsText", numberedPdfBook(2)},
        {"a text book set into its field", "QuitChild.QuitsWhileATextIsSetIntoItsField", longBook},
    };
    for (const Case& c : cases) {
        for (const char* way : {"quit", "close"}) {
            SCOPED_TRACE(std::string(c.label) + ", " + way);
            QuitRun(QString::fromLatin1(c.child), {}, c.book, QString::fromLatin1(way)).expectEnded();
        }
    }
}
