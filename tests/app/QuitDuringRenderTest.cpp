#include "app/App.h"

#include "../reader/PrintedPdf.h"
#include "FileDialogsGuard.h"
#include "NumberedPdf.h"
#include "PrinterDialogGuard.h"
#include "PromptGuard.h"
#include "catalogue/DataFolder.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "reader/frmReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {
// What the child run is given: the HOME it runs in, the PDF book it reads, and the file in which
// each run of the GhostScript it runs writes its process id.
const char* const kChildHome = "QUARVEL_TEST_CHILD_HOME";
const char* const kChildBook = "QUARVEL_TEST_CHILD_BOOK";
const char* const kRenderPid = "QUARVEL_TEST_RENDER_PID";
// What the child does with the book's first page, and the file it saves or prints it into.
const char* const kChildCommand = "QUARVEL_TEST_CHILD_COMMAND";
const char* const kChildOutput = "QUARVEL_TEST_CHILD_OUTPUT";
constexpr int kBookRow = 3;

// A GhostScript that tells its process id, renders nothing for half a minute (in a process of
// its own) and then says it has ended: a page whose render is still under way when the user quits.
const QByteArray kHeldGhostScript = "#!/bin/sh\n"
                                    "echo $$ >> \"$QUARVEL_TEST_RENDER_PID\"\n"
                                    "sleep 30\n"
                                    "echo ended > \"$QUARVEL_TEST_RENDER_PID.ended\"\n";

// A GhostScript that tells its process id and has the real one render the page a second later:
// pages that each come well within the patience for one page.
QByteArray pacedGhostScript()
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("gs"));
    EXPECT_FALSE(real.isEmpty()) << "GhostScript is not installed";
    return "#!/bin/sh\n"
           "echo $$ >> \"$QUARVEL_TEST_RENDER_PID\"\n"
           "sleep 1\n"
           "exec '" +
           QFile::encodeName(real) + "' \"$@\"\n";
}
} // namespace

namespace {
// A comic reader of the child's PDF book, opened as the library window opens one.
frmReader* openTheBook()
{
    auto book = std::make_shared<theComic>();
    book->File = qEnvironmentVariable(kChildBook);
    book->dbRowID = kBookRow;
    auto* reader = new frmReader;
    reader->myComic = modComicHandler::LoadComicFile(book, /*importFlag=*/false);
    reader->initme();
    return reader;
}
} // namespace

// Runs only as the child of QuitWhileAPageRenders; the test run leaves it out (a suite named
// ...Child). Starts as the program does, opens the PDF book in a comic reader, whose page cache
// renders its first page ahead, and quits once that render runs. The run then ends as the
// program's main does, through the exit's handlers.
TEST(QuitChild, QuitsWhileAPageRendersAhead)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileAPageRenders.EndsWithStatusZeroAndNoRenderLeft";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    App::startUp();
    QTimer watch;
    QTimer::singleShot(0, App::instance(), [&watch] {
        App::instance()->Event_Open();
        openTheBook()->timePageCache_Action();
        QObject::connect(&watch, &QTimer::timeout, [&watch] {
            if (!QFileInfo::exists(qEnvironmentVariable(kRenderPid)))
                return;
            watch.stop();
            App::instance()->shutdown();
        });
        watch.start(10);
    });
    QApplication::exec();
}

// Runs only as the child of QuitWhileAPageRenders.SavingOrPrintingAPageThatRendersHoldsNoQuit and
// QuitWhileAPageRenders.PrintingABookWhosePagesEachComeSoonHoldsNoQuit. Starts as the program does,
// opens the PDF book, saves or prints its first page or the whole book, and quits as soon as the
// command returns, as the user's quit would be acted on then.
TEST(QuitChild, QuitsWhileSavingOrPrintingAPageThatRenders)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileAPageRenders.SavingOrPrintingAPageThatRendersHoldsNoQuit";
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    FileDialogsGuard saveDialog;
    saveDialog.saveFile = qEnvironmentVariable(kChildOutput);
    const PrinterDialogGuard printerDialog(qEnvironmentVariable(kChildOutput));
    App::startUp();
    QTimer::singleShot(0, App::instance(), [] {
        App::instance()->Event_Open();
        frmReader* reader = openTheBook();
        // Only the command asks for the page.
        reader->Timer1->stop();
        reader->timePageCache->stop();
        const QString command = qEnvironmentVariable(kChildCommand);
        if (command == QLatin1String("save"))
            reader->_PageSavePageasImage_Action();
        else if (command == QLatin1String("print page"))
            reader->_FilePrintPage_Action();
        else
            reader->_FilePrint_Action();
        App::instance()->shutdown();
    });
    QApplication::exec();
}

namespace {
// The PDF book a child run reads, and the GhostScript that renders its pages.
struct Book
{
    int pages = 2;
    QByteArray ghostScript = kHeldGhostScript;
};

// A child run of this program in a HOME of its own, reading a PDF book whose pages the GhostScript
// given renders, judged once it has ended.
class QuitRun
{
public:
    // Runs the child test named until it has ended, telling it the command given.
    explicit QuitRun(const QString& childTest, const QString& command = QString(), const Book& read = {})
    {
        const QString book = m_home.filePath(QStringLiteral("Book.pdf"));
        writeNumberedPdf(book, read.pages);
        QFile ghostScript(m_tools.filePath(QStringLiteral("gs")));
        EXPECT_TRUE(ghostScript.open(QIODevice::WriteOnly));
        ghostScript.write(read.ghostScript);
        ghostScript.close();
        ghostScript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildHome), m_home.path());
        environment.insert(QLatin1String(kChildBook), book);
        environment.insert(QLatin1String(kRenderPid), pidFile());
        environment.insert(QLatin1String(kChildCommand), command);
        environment.insert(QLatin1String(kChildOutput), output());
        environment.insert(QStringLiteral("PATH"),
                           m_tools.path() + QLatin1Char(':') + environment.value("PATH"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
        // Only a hang reaches this bound: the quit waits for nothing but the stopped render.
        m_ended = child.waitForFinished(60000);
        m_output = child.readAllStandardOutput() + child.readAllStandardError();
        m_normalExit = child.exitStatus() == QProcess::NormalExit;
        m_exitCode = child.exitCode();
    }

    // The run ended with status 0, the quit having stopped the render rather than waited for it,
    // and Temp emptied.
    void expectEndedWithNoRenderLeft() const
    {
        ASSERT_TRUE(m_ended) << "the quit did not end";
        EXPECT_TRUE(m_normalExit) << m_output.toStdString();
        EXPECT_EQ(m_exitCode, 0) << m_output.toStdString();

        QFile pids(pidFile());
        ASSERT_TRUE(pids.open(QIODevice::ReadOnly)) << "the render never started";
        for (const QByteArray& pid : pids.readAll().trimmed().split('\n')) {
            const pid_t render = pid_t(pid.toInt());
            ASSERT_GT(render, 0);
            // Each run leads a process group of its own: none of it may be left, once the system
            // has reaped what the kill left of it.
            EXPECT_TRUE(QTest::qWaitFor([render] { return ::kill(-render, 0) != 0 && errno == ESRCH; }))
                << "GhostScript still runs";
        }
        EXPECT_FALSE(QFileInfo::exists(pidFile() + QStringLiteral(".ended")))
            << "the quit waited for the render";
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral(".Quarvel/Temp"))))
            << "Temp was not emptied";
    }

    // The file the child saves or prints into.
    QString output() const { return m_home.filePath(QStringLiteral("output")); }

private:
    QString pidFile() const { return m_tools.filePath(QStringLiteral("render.pid")); }

    QTemporaryDir m_home;
    QTemporaryDir m_tools;
    bool m_ended = false;
    QByteArray m_output;
    bool m_normalExit = false;
    int m_exitCode = -1;
};
} // namespace

TEST(QuitWhileAPageRenders, EndsWithStatusZeroAndNoRenderLeft)
{
    QuitRun(QStringLiteral("QuitChild.QuitsWhileAPageRendersAhead")).expectEndedWithNoRenderLeft();
}

TEST(QuitWhileAPageRenders, SavingOrPrintingAPageThatRendersHoldsNoQuit)
{
    // GhostScript holds the page for half a minute: each command waits for it a short while only,
    // and the quit that follows stops the render and writes nothing.
    for (const char* command : {"save", "print page", "print book"}) {
        const QuitRun run(QStringLiteral("QuitChild.QuitsWhileSavingOrPrintingAPageThatRenders"),
                          QString::fromLatin1(command));
        SCOPED_TRACE(command);
        run.expectEndedWithNoRenderLeft();
        EXPECT_FALSE(QFileInfo::exists(run.output())) << "something was written";
    }
}

TEST(QuitWhileAPageRenders, PrintingABookWhosePagesEachComeSoonHoldsNoQuit)
{
    // Each page comes a second or so after it is asked for, well within the patience for one page:
    // Print Book still returns once it has waited that long in all, and the quit that follows stops
    // the render under way and prints no page more.
    constexpr int kPages = 8;
    const QuitRun run(QStringLiteral("QuitChild.QuitsWhileSavingOrPrintingAPageThatRenders"),
                      QStringLiteral("print book"), {kPages, pacedGhostScript()});
    run.expectEndedWithNoRenderLeft();
    EXPECT_LT(QFile::exists(run.output()) ? sheetsIn(run.output()) : 0, kPages)
        << "the quit waited for the print";
}
