#include "Bookx.h"
#include "../catalogue/CatalogueTestSupport.h"
#include "FileBytes.h"
#include "NumberedPdf.h"
#include "ToolRuns.h"
#include "UnpackGate.h"

#include "catalogue/WorkFolder.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using BookxRead = CatalogueTest;

TEST_F(BookxRead, APageDroppedWhileItIsAwaitedEndsTheBookCleanly)
{
    // The second page's member inflates past its declared size: the unpack drops it and the page
    // after it, while bookx waits for it.
    const QString book = fixture(QStringLiteral("pastsize.cbz"));
    const Bookx::Output whole = Bookx::run(QStringLiteral("pages"), book, /*sums=*/true);
    ASSERT_EQ(whole.exitCode, 0) << whole.error.toStdString();

    UnpackGate gate;
    // The unpack goes on only once bookx waits for the second page: the load has returned by then,
    // and the first wait is for that page.
    QTimer opener;
    QObject::connect(&opener, &QTimer::timeout, [&gate] {
        if (WorkFolder::filling(Bookx::kRow))
            gate.open();
    });
    opener.start(5);
    const Bookx::Output read = Bookx::run(QStringLiteral("read"), book, /*sums=*/true);
    EXPECT_EQ(read.exitCode, 0) << read.error.toStdString();
    EXPECT_EQ(read.lines, whole.lines);
    EXPECT_EQ(read.lines.size(), 1) << read.lines.join(' ').toStdString();
}

TEST_F(BookxRead, RendersAPdfsPagesIntoTheFilesItSums)
{
    // Three pages of 1 by 4/3 inches, each saying its number: GhostScript renders each as a JPEG
    // of 150 by 200 pixels at the 150 dpi a reader's page gets.
    const QString book = home() + QStringLiteral("/Three.pdf");
    {
        QPdfWriter writer(book);
        writer.setPageSize(QPageSize(QSizeF(72, 96), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPoint(100, 400), QStringLiteral("Page %1").arg(page));
        }
    }
    const Bookx::Output read = Bookx::run(QStringLiteral("read"), book, /*sums=*/true);
    ASSERT_EQ(read.exitCode, 0) << read.error.toStdString();
    ASSERT_EQ(read.lines.size(), 3);
    const QDir work(WorkFolder::pathFor(Bookx::kRow));
    QSet<QString> sums;
    for (int page = 1; page <= 3; ++page) {
        const QString line = read.lines[page - 1];
        const QString file = work.filePath(QStringLiteral("%1.jpg").arg(page));
        const QByteArray sum = QCryptographicHash::hash(bytesOf(file), QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(line.toStdString(), sum.toStdString() + "  " + std::to_string(page) + ".jpg");
        QImageReader picture(file);
        EXPECT_EQ(picture.format(), "jpeg") << line.toStdString();
        EXPECT_EQ(picture.size(), QSize(150, 200)) << line.toStdString();
        sums.insert(QString::fromLatin1(sum));
    }
    EXPECT_EQ(sums.size(), 3) << "each page a picture of its own";
    // The whole-book load's pages, rendered too, are the same files.
    EXPECT_EQ(Bookx::run(QStringLiteral("pages"), book, /*sums=*/true).lines, read.lines);
}

// A book left without pages by what became of its file or its work folder says what that was,
// whichever command loads it: a file gone, something at its path that is no file, a file where the
// work folders must be. A book whose file was there to unpack gets the general word.
TEST_F(BookxRead, ABookWithoutPagesSaysWhatBecameOfItsFile)
{
    const QString noFile = home() + QStringLiteral("/Folder.cbz");
    ASSERT_TRUE(QDir().mkdir(noFile));
    const QString damaged = home() + QStringLiteral("/Damaged.cbz");
    writeBytes(damaged, "no archive at all");
    const QString temp = QFileInfo(WorkFolder::pathFor(Bookx::kRow)).path();
    const QString gone = QStringLiteral(": its book file did not open: ") + qt_error_string(ENOENT);
    struct Case
    {
        QString book;
        QString said; // after the book's name
        bool fileAtTemp = false;
    };
    const Case cases[] = {
        {home() + QStringLiteral("/Gone.cbz"), gone},
        {home() + QStringLiteral("/Gone.cbr"), gone},
        {home() + QStringLiteral("/Gone.pdf"), gone},
        {noFile, QStringLiteral(": it was refused: not a regular file")},
        {fixture(QStringLiteral("chapters.cbz")),
         QStringLiteral(": its work folder could not be made: ") + qt_error_string(ENOTDIR), true},
        {damaged, QStringLiteral(" (a damaged archive, a missing tool or no pictures)")},
    };
    for (const char* command : {"pages", "read"}) {
        for (const Case& c : cases) {
            const std::string what = std::string(command) + " " + c.book.toStdString();
            if (c.fileAtTemp) {
                ASSERT_TRUE(WorkFolder::removeFolder(temp)) << what;
                writeBytes(temp, "in the way");
            }
            const Bookx::Output output = Bookx::run(QLatin1String(command), c.book, /*sums=*/false);
            if (c.fileAtTemp)
                QFile::remove(temp);
            EXPECT_EQ(output.exitCode, 1) << what;
            EXPECT_TRUE(output.lines.isEmpty()) << what;
            EXPECT_EQ(output.error.toStdString(), "bookx: no pages in " + (c.book + c.said).toStdString())
                << what;
        }
    }
}

using BookxKilled = CatalogueTest;

// The room of the pipe that takes a bookx run's output when the test holds it: set, whatever the
// system's default, so that a book of a few hundred pages prints more than it takes.
constexpr int kHeldOutputRoom = 4 * PIPE_BUF;

// A ZIP book of small pages, stored, whose lines from bookx, even without their sums, are more than
// twice what a held output's pipe takes: bookx, which prints them only once its work is done, cannot
// end before its reader has taken them. Their long names make that so with few pages, and so with
// little work for bookx under any build and load. Made once for the test program, which keeps it
// until its end: the tests only read it.
constexpr int kLongNamedPages = 400;
constexpr int kLongPageName = 99; // letters, then the page's number: xx...x00001.jpg
static_assert(kLongNamedPages * (kLongPageName + 1) > 2 * kHeldOutputRoom);
QString zipBookOfLongLines()
{
    static QTemporaryDir folder;
    static const QString book = [] {
        const QString made = folder.filePath(QStringLiteral("Long.cbz"));
        const int rc = QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, zipfile
pages, length = int(sys.argv[2]), int(sys.argv[3])
with zipfile.ZipFile(sys.argv[1], 'w') as book:
    for n in range(1, pages + 1):
        book.writestr('x' * (length - 9) + '%05d.jpg' % n, b'page %d' % n)
)"),
                                                                     made, QString::number(kLongNamedPages),
                                                                     QString::number(kLongPageName)});
        return rc == 0 ? made : QString();
    }();
    EXPECT_FALSE(book.isEmpty()) << "python3 made no book";
    return book;
}

// A bookx run as a user starts one, in a temporary folder of its own (TMPDIR), with an unrar first on
// its PATH that does nothing for half a minute, then says it has ended.
class BookxRun
{
public:
    // Whether bookx unpacks a ZIP book freely, or holds its unpacking until a signal stops its work
    // (UnpackHold), telling each time it comes to the hold.
    enum class Unpacking
    {
        Free,
        Held
    };
    // Where bookx's standard output goes: to the test, which takes it all as it comes; into a pipe
    // whose reading end the test holds, to read from it or close as it likes; or into a pipe whose
    // reading end is closed before bookx starts, so that its first line meets a closed pipe.
    enum class Output
    {
        Taken,
        Held,
        Closed
    };

    // bookx starts with every signal's default action, whatever the test's own start left, but for
    // the one its start ignores, where one is named.
    BookxRun(const QStringList& arguments, Unpacking unpacking, Output output = Output::Taken,
             int ignoredAtStart = 0)
    {
        if (output != Output::Taken)
            holdOutput();
        if (output == Output::Closed)
            closeOutput();
        m_bookx.setChildProcessModifier([ignoredAtStart, writingEnd = m_writingEnd] {
            for (int signal = 1; signal <= SIGRTMAX; ++signal)
                if (signal != SIGKILL && signal != SIGSTOP)
                    ::signal(signal, signal == ignoredAtStart ? SIG_IGN : SIG_DFL);
            if (writingEnd >= 0)
                ::dup2(writingEnd, STDOUT_FILENO);
        });
        EXPECT_TRUE(QDir().mkpath(m_unrar.path()));
        const QByteArray script =
            "#!/bin/sh\n" + ToolRuns::heldLines(m_unrar.told(), "'" + QFile::encodeName(ended()) + "'");
        writeBytes(m_tools.filePath(QStringLiteral("unrar")), script);
        QFile(m_tools.filePath(QStringLiteral("unrar"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_temp.path());
        if (unpacking == Unpacking::Held)
            environment.insert(QStringLiteral("BOOKX_UNPACK_HOLD"), holds());
        environment.insert(QStringLiteral("PATH"),
                           m_tools.path() + QLatin1Char(':') + environment.value("PATH"));
        m_bookx.setProcessEnvironment(environment);
        m_bookx.start(QStringLiteral(QUARVEL_BINARY_DIR "/bin/bookx"), arguments);
        EXPECT_TRUE(m_bookx.waitForStarted()) << m_bookx.errorString().toStdString();
        if (m_writingEnd >= 0)
            ::close(m_writingEnd);
    }
    ~BookxRun() { closeOutput(); }
    BookxRun(const BookxRun&) = delete;
    BookxRun& operator=(const BookxRun&) = delete;

    // A line of the output held, waited for; what there was of it when bookx ended first; none when
    // bookx hung, printing nothing more for as long as the bound.
    std::optional<QByteArray> readLine()
    {
        QByteArray line;
        char byte = 0;
        pollfd readable{m_output, POLLIN, 0};
        for (;;) {
            // Only a hang reaches this bound.
            if (::poll(&readable, 1, 60000) != 1)
                return std::nullopt;
            if (::read(m_output, &byte, 1) != 1 || byte == '\n')
                return line;
            line += byte;
        }
    }

    // Closes the reading end of the output held: the next line bookx writes meets a closed pipe.
    void closeOutput()
    {
        if (m_output >= 0)
            ::close(m_output);
        m_output = -1;
    }

    // Waits until the output held fills its pipe, which nothing reads: bookx is printing, and waits
    // for room. A pipe takes no more once each of its pages is in use, the last one perhaps with a
    // line alone: it is full with up to two pages' worth of room left.
    testing::AssertionResult waitUntilOutputFills()
    {
        const int room = ::fcntl(m_output, F_GETPIPE_SZ);
        int held = 0;
        return waitWhileRunning(
            [&] { return ::ioctl(m_output, FIONREAD, &held) == 0 && held >= room - 2 * PIPE_BUF; },
            "its output filled its pipe");
    }

    // Waits until bookx is held at its work: an unrar runs, or its unpacking has come to its hold.
    testing::AssertionResult waitUntilHeld()
    {
        return waitWhileRunning([&] { return m_unrar.any() || unpackHolds() > 0; },
                                "it was held at its work");
    }

    // Lets the unpacking held go on, as a signal that stops the work would.
    void letGo() { EXPECT_TRUE(QFile::remove(holds())) << "bookx made no file to tell its holds"; }

    // How many times the unpacking has come to its hold.
    qsizetype unpackHolds() const { return bytesOf(holds()).count('\n'); }

    void send(int signal) { ::kill(pid_t(m_bookx.processId()), signal); }

    // Only a hang reaches this bound.
    bool waitForEnd() { return m_bookx.waitForFinished(60000); }
    int exitCode() const { return m_bookx.exitCode(); }

    // bookx ended as the signal's own ending would have ended it, but with its work stopped and
    // nothing left: status 128 and the signal, the temporary folder empty, and every unrar stopped
    // rather than waited for.
    void expectEndedBy(int signal)
    {
        ASSERT_TRUE(waitForEnd()) << "bookx hung: it did not end";
        EXPECT_EQ(m_bookx.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(m_bookx.exitCode(), 128 + signal) << m_bookx.readAllStandardError().toStdString();
        expectNothingLeft();
        for (const pid_t run : m_unrar.ids())
            EXPECT_TRUE(ToolRuns::ended(run)) << "unrar " << run << " still runs";
        EXPECT_FALSE(QFileInfo::exists(ended())) << "bookx waited for unrar";
    }

    void expectNothingLeft() const
    {
        const QStringList left =
            QDir(m_temp.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << "left in the temporary folder: " << left.join(' ').toStdString();
    }

    // How many lines bookx printed, once it has ended with its output taken.
    qsizetype linesPrinted() { return m_bookx.readAllStandardOutput().count('\n'); }
    // What bookx wrote to its standard error (its log), once it has ended.
    QByteArray errorsWritten() { return m_bookx.readAllStandardError(); }

private:
    void holdOutput()
    {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        m_output = ends[0];
        m_writingEnd = ends[1];
        ASSERT_EQ(::fcntl(m_output, F_SETPIPE_SZ, kHeldOutputRoom), kHeldOutputRoom)
            << qt_error_string(errno).toStdString();
    }

    QString ended() const { return m_tools.filePath(QStringLiteral("unrar.ended")); }
    QString holds() const { return m_tools.filePath(QStringLiteral("unpack.holds")); }

    // Waits until the state has come about with bookx still running; says which, when bookx ended
    // before, or hung.
    testing::AssertionResult waitWhileRunning(const std::function<bool()>& state, const char* what)
    {
        const auto ended = [&] { return m_bookx.state() == QProcess::NotRunning; };
        // Only a hang reaches this bound.
        if (!QTest::qWaitFor([&] { return state() || ended(); }, 60000))
            return testing::AssertionFailure() << "bookx hung: a minute went by before " << what;
        if (ended())
            return testing::AssertionFailure() << "bookx ended before " << what;
        return testing::AssertionSuccess();
    }

    QTemporaryDir m_temp;
    QTemporaryDir m_tools;
    const ToolRuns m_unrar{m_tools.filePath(QStringLiteral("unrar.runs"))};
    QProcess m_bookx;
    int m_output = -1;     // the reading end of the output held
    int m_writingEnd = -1; // its writing end, bookx's alone once it runs
};

TEST_F(BookxKilled, StopsItsWorkAndLeavesNothingInTheTemporaryFolder)
{
    // bookx stopped by any signal that would end it while it works on a book ends as the program's
    // quit ends: its work stopped, its scratch data folder gone with the book's copy and pages, and
    // the status of a run ended by the signal. Each run is stopped mid-work: once unrar, which holds
    // the RAR book for half a minute, runs; once bookx's unpacking of the ZIP book has come to its
    // hold, which lets it go on only once the work has been stopped. The loads alternate down the
    // table of signals, so that each book is stopped in both.
    struct Signal
    {
        const char* name;
        int number;
    };
    const Signal sent[] = {
        {"SIGHUP", SIGHUP},     {"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGQUIT", SIGQUIT},
        {"SIGUSR1", SIGUSR1},   {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGRTMIN", SIGRTMIN},
        {"SIGRTMAX", SIGRTMAX}, {"SIGXFSZ", SIGXFSZ},
    };
    struct Book
    {
        const char* label;
        QString file;
        BookxRun::Unpacking unpacking;
    };
    const Book books[] = {
        {"a RAR book that unrar holds", fixture(QStringLiteral("rar4.cbr")), BookxRun::Unpacking::Free},
        {"a ZIP book whose unpacking is held", fixture(QStringLiteral("chapters.cbz")),
         BookxRun::Unpacking::Held},
    };
    const char* const loads[] = {"pages", "read"};
    for (std::size_t i = 0; i < std::size(sent); ++i) {
        for (const Book& book : books) {
            const char* load = loads[i % std::size(loads)];
            SCOPED_TRACE(std::string(sent[i].name) + " while bookx " + load + " " + book.label);
            BookxRun bookx({QLatin1String(load), book.file}, book.unpacking);
            ASSERT_TRUE(bookx.waitUntilHeld());
            bookx.send(sent[i].number);
            bookx.expectEndedBy(sent[i].number);
        }
    }
}

TEST_F(BookxKilled, ASignalEndsAReadWithoutWaitingForItsUnpacking)
{
    // A signal while a ZIP book's read unpacks the rest of the book behind its first page stops that
    // unpacking where it is. Held before its first member until the work has been stopped, it comes
    // to no further member: an unpacking left running would come to the hold again before each one.
    BookxRun bookx({QStringLiteral("read"), fixture(QStringLiteral("chapters.cbz"))},
                   BookxRun::Unpacking::Held);
    ASSERT_TRUE(bookx.waitUntilHeld());
    bookx.send(SIGINT);
    bookx.expectEndedBy(SIGINT);
    EXPECT_EQ(bookx.unpackHolds(), 1) << "the unpacking went on after the stop";
}

TEST_F(BookxKilled, ASignalWhileAPdfsPagesRenderIsLoggedOnce)
{
    // A signal while bookx reads a PDF book of 200 pages, held before its first page's render, stops
    // that render, which logs why. No page after it is asked for: each would log the stop again.
    const QString book = home() + QStringLiteral("/Many.pdf");
    writeNumberedPdf(book, 200);
    BookxRun bookx({QStringLiteral("read"), book}, BookxRun::Unpacking::Held);
    ASSERT_TRUE(bookx.waitUntilHeld());
    bookx.send(SIGTERM);
    bookx.expectEndedBy(SIGTERM);
    EXPECT_EQ(bookx.unpackHolds(), 1) << "a page was asked for after the stop";
    const QList<QByteArray> logged = bookx.errorsWritten().trimmed().split('\n');
    ASSERT_EQ(logged.size(), 1) << logged.size() << " lines, the last: " << logged.last().toStdString();
    EXPECT_TRUE(
        logged[0].startsWith("quarvel.catalogue: Page 1 of " + QFile::encodeName(book) + " not rendered: "))
        << logged[0].toStdString();
}

TEST_F(BookxKilled, ASignalOrAClosedPipeWhileItPrintsEndsItAsDuringTheWork)
{
    // A signal that comes while bookx prints its lines, after the work, ends it as one during the
    // work does: the printing stopped, its scratch data folder gone, status 128 and the signal. So
    // does a reader that closes the pipe, as `bookx pages --sums BOOK | head -1` does, whose next
    // line raises SIGPIPE; and a reader that takes nothing holds bookx in no write that a signal
    // could not end.
    enum class Reader
    {
        TakesOneLineAndCloses,
        GoneBeforeTheStart,
        TakesNothing
    };
    struct Case
    {
        const char* label;
        QStringList arguments;
        Reader reader;
        int signal;
        int ignoredAtStart = 0;
    };
    const QString zip = zipBookOfLongLines();
    const QString small = fixture(QStringLiteral("chapters.cbz"));
    const Case cases[] = {
        {"bookx pages --sums | head -1", {"pages", "--sums", zip}, Reader::TakesOneLineAndCloses, SIGPIPE},
        {"a reader gone before the first line", {"pages", small}, Reader::GoneBeforeTheStart, SIGPIPE},
        // Started by a program that ignores SIGPIPE and passes that on, as many do.
        {"a reader gone, SIGPIPE ignored as bookx starts",
         {"pages", small},
         Reader::GoneBeforeTheStart,
         SIGPIPE,
         SIGPIPE},
        {"SIGHUP while a reader takes nothing", {"read", zip}, Reader::TakesNothing, SIGHUP},
        {"SIGTERM while a reader takes nothing", {"read", "--sums", zip}, Reader::TakesNothing, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto output =
            c.reader == Reader::GoneBeforeTheStart ? BookxRun::Output::Closed : BookxRun::Output::Held;
        BookxRun bookx(c.arguments, BookxRun::Unpacking::Free, output, c.ignoredAtStart);
        switch (c.reader) {
        case Reader::TakesOneLineAndCloses: {
            const std::optional<QByteArray> line = bookx.readLine();
            ASSERT_TRUE(line) << "bookx hung before its first line";
            ASSERT_FALSE(line->isEmpty()) << "bookx printed nothing";
            bookx.closeOutput();
            break;
        }
        case Reader::GoneBeforeTheStart:
            break;
        case Reader::TakesNothing:
            ASSERT_TRUE(bookx.waitUntilOutputFills());
            bookx.send(c.signal);
            break;
        }
        bookx.expectEndedBy(c.signal);
    }
}

TEST_F(BookxKilled, ASignalIgnoredAsItStartsLeavesItToItsWork)
{
    // Started as nohup starts it, bookx lives through a closed terminal: held at its work as the
    // signal comes, and let go once it has come, it ends its read as any read ends, each of the
    // book's three pages printed and nothing left behind. A signal that stopped the work would have
    // let the unpacking go on by itself, and ended bookx with its status.
    BookxRun bookx({QStringLiteral("read"), fixture(QStringLiteral("chapters.cbz"))},
                   BookxRun::Unpacking::Held, BookxRun::Output::Taken, SIGHUP);
    ASSERT_TRUE(bookx.waitUntilHeld());
    bookx.send(SIGHUP);
    bookx.letGo();
    ASSERT_TRUE(bookx.waitForEnd()) << "bookx hung: it did not end once let go";
    EXPECT_EQ(bookx.exitCode(), 0);
    EXPECT_EQ(bookx.linesPrinted(), 3);
    bookx.expectNothingLeft();
}

} // namespace
