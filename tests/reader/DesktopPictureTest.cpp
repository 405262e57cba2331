/*
 * Tests setting the shown comic page as the desktop background on the Linux, Mac OS X and Windows
 * sections. During each test the tool runner and the desktop calls are replaced by recorders.
 * DesktopPicture copies the page into the data folder's Background folder. The tests check that
 * folder's entries and bytes, and then whichever receives the copy's path: the gconftool-2 run,
 * the script or the SystemParametersInfo buffer. RecordingDesktop holds each script on a
 * semaphore, so a test can see the command return first; one test lets the real gconftool-2 run
 * and reads the stored value back.
 */
#include "ComicReaderTest.h"
#include "DesktopCallsGuard.h"
#include "FileBytes.h"
#include "FixtureTool.h"
#include "PipeFeeder.h"
#include "RecordingRunner.h"
#include "ToolRunnerGuard.h"

#include "catalogue/WholeFile.h"
#include "reader/DesktopCalls.h"
#include "reader/DesktopPicture.h"
#include "reader/Win32Stuff.h"

#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records the calls; the script waits until the test lets it run.
class RecordingDesktop : public DesktopCalls
{
public:
    // One SystemParametersInfo call as received, with the buffer held by value in the record.
    struct Call
    {
        int action;
        int parameter;
        QByteArray buffer;
        int flags;
    };

    // Blocks until the test releases scriptMayRun. SetPageAsBackground returns while this still
    // waits, so the recording happens on another thread, hence the mutex shared with scriptsRun.
    void runScript(int script, const QVariantList& parameters) override
    {
        scriptMayRun.acquire();
        const QMutexLocker lock(&mutex);
        scripts.push_back({script, parameters});
    }
    // Offers only the wide entry point, and only while wide is set; clearing wide sends the code
    // under test down the narrow path, as the second Windows case expects.
    bool user32Offers(const QString& function) override
    {
        return wide && function == "SystemParametersInfoW";
    }
    void SystemParametersInfo(int action, int parameter, QByteArray& buffer, int flags) override
    {
        calls.push_back({action, parameter, buffer, flags});
    }
    // The folder where the Windows section writes its bitmap; it belongs to the recorder and goes
    // when the recorder goes.
    QString temporaryFolder() override { return temp.path(); }

    // Returns a copy taken under the lock, so the test can inspect it while another script is
    // being recorded.
    std::vector<std::pair<int, QVariantList>> scriptsRun()
    {
        const QMutexLocker lock(&mutex);
        return scripts;
    }

    QSemaphore scriptMayRun;
    bool wide = true;
    std::vector<Call> calls;
    QTemporaryDir temp;

private:
    QMutex mutex;
    std::vector<std::pair<int, QVariantList>> scripts;
};

class DesktopPictureTest : public ComicReaderTest
{
protected:
    // A page file of that name in a folder of the test's, a small JPEG picture.
    QString pageFile(const QString& name)
    {
        const QString file = pages.filePath(name);
        // Always a 30×20 picture saved as JPEG, even under a name ending in .BMP.
        EXPECT_TRUE(solid(QSize(30, 20)).save(file, "JPEG")) << name.toStdString();
        return file;
    }
    QString background() const { return dataFolder() + QStringLiteral("/Background"); }
    QStringList backgroundFiles() const
    {
        // Hidden and system entries are listed too, so a leftover temporary or partial copy would
        // show up in the comparisons.
        return QDir(background())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QStringList gconfRun(const QString& picture)
    {
        // The expected argument list, with the picture as a single argument that is never split at
        // spaces or shell characters.
        return {"gconftool-2", "-t", "str", "--set", "/desktop/gnome/background/picture_filename", picture};
    }

    QTemporaryDir pages;
    RecordingRunner runner;
    // Declared after runner, so it is built after it and destroyed before it; the same order holds
    // for desktopInPlace and desktop.
    ToolRunnerGuard runnerInPlace{runner};
    RecordingDesktop desktop;
    DesktopCallsGuard desktopInPlace{desktop};
};

} // namespace

TEST_F(DesktopPictureTest, TheShownPageIsCopiedThenOlderCopiesGoThenGconfGetsItAsOneArgument)
{
    auto book = std::make_shared<theComic>();
    book->Name = QStringLiteral("Desk");
    book->dbRowID = insertBook(book->Name, QStringLiteral("/nowhere/Desk.cbz"));
    // The name holds a space, a semicolon and $( ), which a shell would split or expand.
    book->AddPageFromFile(pageFile(QStringLiteral("a b;$(x).jpg")));
    QDir().mkpath(background());
    QFile::copy(pageFile(QStringLiteral("older.jpg")), background() + QStringLiteral("/older.jpg"));
    // Turned and zoomed, so the byte comparison below shows the view's state does not reach the
    // copy.
    QPointer<frmReader> reader = openTurnedAndZoomed(book, 0);

    EXPECT_TRUE(reader->_PageSetPageAsDesktopBackground_Action());

    const QString copy = background() + QStringLiteral("/a b;$(x).jpg");
    // The older copy is gone and only the new one remains.
    EXPECT_EQ(backgroundFiles(), QStringList({"a b;$(x).jpg"}));
    EXPECT_EQ(bytesOf(copy), bytesOf(book->Pages[0]->TheFile)) << "the file as stored, byte for byte";
    EXPECT_EQ(runner.runs, QList<QStringList>({gconfRun(copy)}));
    reader->close();
}

TEST_F(DesktopPictureTest, TheCurrentCopyStaysUntilANewOneIsWhole)
{
    QDir().mkpath(background());
    const QString current = background() + QStringLiteral("/page.jpg");
    QFile::copy(pageFile(QStringLiteral("first.jpg")), current);
    const QByteArray before = bytesOf(current);

    // A page that cannot be copied leaves the desktop's picture where it is.
    DesktopPicture::SetPageAsBackground(pages.filePath(QStringLiteral("gone.jpg")), Platform::Linux);
    EXPECT_EQ(backgroundFiles(), QStringList({"page.jpg"}));
    EXPECT_EQ(bytesOf(current), before);
    EXPECT_TRUE(runner.runs.isEmpty());

    // A new page of the same name replaces the copy whole.
    QDir().mkpath(pages.filePath(QStringLiteral("other")));
    const QString next = pages.filePath(QStringLiteral("other/page.jpg"));
    ASSERT_TRUE(solid(QSize(50, 10), Qt::blue).save(next, "JPEG"));
    // Same file name as the current copy but other bytes and size, so the equality below shows a
    // whole replacement.
    DesktopPicture::SetPageAsBackground(next, Platform::Linux);
    EXPECT_EQ(backgroundFiles(), QStringList({"page.jpg"}));
    EXPECT_EQ(bytesOf(current), bytesOf(next));
    EXPECT_EQ(runner.runs, QList<QStringList>({gconfRun(current)}));
}

TEST_F(DesktopPictureTest, NeitherALinkAtTheCopysNameNorAPipeAtThePagesIsFollowed)
{
    // A link put at the copy's name as the copy is written is replaced by the copy, the file it led
    // to left as it was.
    const QString page = pageFile(QStringLiteral("page.jpg"));
    const QString copy = background() + QStringLiteral("/page.jpg");
    const QString elsewhere = pages.filePath(QStringLiteral("elsewhere.jpg"));
    writeBytes(elsewhere, "the user's own picture");
    // The hook runs while the copy is being written and puts a symbolic link at the copy's name;
    // it is cleared next so the later call does not repeat it.
    WholeFile::setWhileCopying([&] { QFile::link(elsewhere, copy); });
    DesktopPicture::SetPageAsBackground(page, Platform::Linux);
    WholeFile::setWhileCopying({});
    EXPECT_EQ(bytesOf(elsewhere), "the user's own picture");
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(bytesOf(copy), bytesOf(page));

    // A page file that a pipe has replaced is not read: the copy and the desktop stay as they were.
    const QString pipe = pages.filePath(QStringLiteral("pipe.jpg"));
    // A pipe at the page's path that would yield the page's bytes if read; the single gconftool-2
    // run expected below is still the one from the first half.
    const PipeFeeder feeder(pipe, bytesOf(page));
    ASSERT_TRUE(feeder.made());
    DesktopPicture::SetPageAsBackground(pipe, Platform::Linux);
    EXPECT_EQ(backgroundFiles(), QStringList({"page.jpg"}));
    EXPECT_EQ(runner.runs, QList<QStringList>({gconfRun(copy)}));
}

TEST_F(DesktopPictureTest, MacOSXRunsTheScriptWithThePathAfterTheCommandReturns)
{
    DesktopPicture::SetPageAsBackground(pageFile(QStringLiteral("mac.jpg")), Platform::MacOSX);
    EXPECT_TRUE(desktop.scriptsRun().empty()) << "the command returns before the script runs";
    // Lets exactly one waiting runScript through.
    desktop.scriptMayRun.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !desktop.scriptsRun().empty(); }, 60000));
    const auto [script, parameters] = desktop.scriptsRun().front();
    EXPECT_EQ(script, 168);
    ASSERT_EQ(parameters.size(), 1);
    // The path must reach the script as a QString, not as another variant type.
    EXPECT_EQ(parameters[0].typeId(), QMetaType::QString);
    EXPECT_EQ(parameters[0].toString(), background() + QStringLiteral("/mac.jpg"));
    EXPECT_TRUE(runner.runs.isEmpty());
}

TEST_F(DesktopPictureTest, WindowsGetsABitmapPathInTheBufferOfTheEntryPointOffered)
{
    // Expected only in the first case: with the wide entry point offered, the JPEG page is written
    // as this bitmap in the recorder's folder.
    const QString bitmap = desktop.temp.filePath(QStringLiteral("Wallpaper1.bmp"));
    const struct
    {
        const char* page;
        bool wide;
        QString passed; // the path the call is given
    } cases[] = {
        {"win.jpg", true, bitmap},
        {"WIN.BMP", false, background() + QStringLiteral("/WIN.BMP")},
    };
    for (const auto& c : cases) {
        desktop.wide = c.wide;
        desktop.calls.clear();
        const QString page = pageFile(QString::fromUtf8(c.page));
        DesktopPicture::SetPageAsBackground(page, Platform::Windows);
        ASSERT_EQ(desktop.calls.size(), 1u) << c.page;
        const RecordingDesktop::Call& call = desktop.calls.front();
        EXPECT_EQ(call.action, 20) << c.page;
        EXPECT_EQ(call.parameter, 2048) << c.page;
        EXPECT_EQ(call.flags, 2) << c.page;
        // The path is encoded in UTF-16LE for the wide call and in the local 8-bit encoding for
        // the narrow one.
        QByteArray text = c.wide ? QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(c.passed))
                                 : c.passed.toLocal8Bit();
        // Zero-padded to the 2048 bytes also passed as parameter; for example, a 40-character wide
        // path takes 80 bytes followed by 1968 zeros.
        text.append(2048 - text.size(), '\0');
        EXPECT_EQ(call.buffer, text) << c.page;
    }
    // Checked after the loop because only the wide case writes this file; its size must match the
    // 30×20 page.
    QImageReader written(bitmap);
    EXPECT_EQ(written.format(), "bmp");
    EXPECT_EQ(written.size(), QSize(30, 20));
    EXPECT_TRUE(runner.runs.isEmpty());
}

TEST_F(DesktopPictureTest, WindowsBufferBoundsAndNoWallpaper)
{
    Win32Stuff::DesktopWallpaper(QString());
    ASSERT_EQ(desktop.calls.size(), 1u);
    EXPECT_EQ(desktop.calls[0].parameter, 0);
    EXPECT_EQ(desktop.calls[0].buffer, QByteArray(2048, '\0')) << "an empty path removes the wallpaper";
    EXPECT_EQ(desktop.calls[0].flags, 2);

    // The text and its terminator fill the buffer at most.
    EXPECT_TRUE(Win32Stuff::pathBuffer(QString(1023, QLatin1Char('a')), true));
    EXPECT_FALSE(Win32Stuff::pathBuffer(QString(1024, QLatin1Char('a')), true));
    // Narrow: 2047 bytes plus a 1-byte terminator fill 2048; 2048 characters would need 2049.
    EXPECT_TRUE(Win32Stuff::pathBuffer(QString(2047, QLatin1Char('a')), false));
    EXPECT_FALSE(Win32Stuff::pathBuffer(QString(2048, QLatin1Char('a')), false));
}

TEST_F(DesktopPictureTest, GconfToolStoresAPathAShellWouldSplit)
{
    ToolRunner::setCurrent(nullptr); // the real gconftool-2, in this test's own home
    DesktopPicture::SetPageAsBackground(pageFile(QStringLiteral("a b;$(x).jpg")), Platform::Linux);
    // Reads the value back with the same tool, so the test checks what gconftool-2 stored rather
    // than how it was called.
    const QByteArray got =
        runFixtureTool(QStringLiteral("gconftool-2"),
                       {QStringLiteral("-g"), QStringLiteral("/desktop/gnome/background/picture_filename")});
    // Compared after trimming the whitespace around the tool's output.
    EXPECT_EQ(QString::fromUtf8(got).trimmed(), background() + QStringLiteral("/a b;$(x).jpg"));
}
