/*
 * Checks the export of library books to a device folder, a Kindle's documents folder or a Sony
 * PR505's books folder, converting them where a device needs it. The fixture installs a
 * WatchingRunner through ToolRunnerGuard, and the runner records each tool run along with the
 * export window's status line at that moment. Its failProgram makes one named tool fail, so the
 * failure paths can be exercised. Each test makes a temporary device folder with both subfolders,
 * copies books into its home and inserts them into the library. The tests then check which files
 * land on the device and what stays in the work folders, the prompts shown and the progress
 * window.
 */
#include "CatalogueTestSupport.h"
#include "FileBytes.h"
#include "ToolRunnerGuard.h"

#include "catalogue/DeviceExport.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/frmSync.h"
#include "catalogue/theComic.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace modComicHandler;

namespace {

// Passes every run on to the real runner and records it, with what the export window said at the
// time; a run of the program named in failProgram fails instead, as a tool that broke would.
class WatchingRunner : public ToolRunner
{
public:
    // Records the run first, so a failed run is listed as well; a failing program is never
    // started, and its result reports it as started with exit code 1 and the errors "it broke".
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeout,
                   const WriteBound& bound) override
    {
        runs << (QStringList{program} + arguments);
        statusLines << statusOfExportWindow();
        if (program == failProgram) {
            ToolResult failed;
            failed.program = program;
            failed.started = true;
            failed.exitCode = 1;
            failed.errors = "it broke";
            return failed;
        }
        // The current runner is cleared while the call is passed on, so ToolRunner::current()
        // gives a runner other than this one. It is set back afterwards, so the next run is
        // recorded again.
        ToolRunner::setCurrent(nullptr);
        ToolResult result = ToolRunner::current().run(program, arguments, folder, timeout, bound);
        ToolRunner::setCurrent(this);
        return result;
    }

    static QString statusOfExportWindow()
    {
        // The first visible frmSync among the top-level windows supplies the text; when none is
        // visible, a placeholder is recorded instead.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* sync = qobject_cast<frmSync*>(window); sync && sync->isVisible())
                return sync->lblStatus->text();
        }
        return QStringLiteral("(no export window)");
    }

    // One entry per run: the program followed by its arguments, in the order the runs came.
    QList<QStringList> runs;
    // Kept in step with runs: entry i is the status shown when run i began.
    QStringList statusLines;
    // Empty by default, so no tool fails unless a test names one.
    QString failProgram;
};

// A one-page PDF holding the text given.
void writeTextPdf(const QString& file, const QString& text)
{
    QPdfWriter pdf(file);
    // The painter is declared after the writer, so it is destroyed first; this finishes the page
    // before the writer closes the file.
    QPainter painter(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(QPointF(300, 600), text);
}

// pdfinfo's page count of a PDF file; -1 when pdfinfo does not take it.
int pdfPageCount(const QString& file)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {file});
    // Gives -1 when pdfinfo does not end within 60 seconds or exits with a non-zero code.
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0)
        return -1;
    // With the multiline option, ^ and $ match at each line of the output, so the "Pages:" line is
    // found wherever it stands.
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(pdfinfo.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

class DeviceExport : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        openNewLibrary();
        // Both device layouts are made under one temporary folder: documents for the Kindle,
        // database/media/books for the Sony.
        ASSERT_TRUE(m_device.isValid());
        ASSERT_TRUE(QDir(device()).mkpath(QStringLiteral("documents")));
        ASSERT_TRUE(QDir(device()).mkpath(QStringLiteral("database/media/books")));
    }

    void TearDown() override
    {
        // The closed export windows go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CatalogueTest::TearDown();
    }

    QString device() const { return m_device.path(); }
    QString kindleDocuments() const { return device() + QStringLiteral("/documents"); }
    QString sonyBooks() const { return device() + QStringLiteral("/database/media/books"); }

    // A book of the library, as the device box reads it: its record without pages.
    static ComicPtr book(const QString& name, const QString& file)
    {
        // The record is read without pages; the export fills in Pages itself, as the Sony test
        // reads afterwards.
        return modDB::ReturnTheComicFromRowIDWithoutPages(insertBook(name, file));
    }

    // A copy of a generated book under another name, in a folder of the test's own.
    QString bookFile(const QString& fixtureName, const QString& as) const
    {
        const QString file = home() + QStringLiteral("/") + as;
        // EXPECT rather than ASSERT, because ASSERT needs a void function. A failed copy is still
        // reported, and the path is returned all the same.
        EXPECT_TRUE(QFile::copy(fixture(fixtureName), file));
        return file;
    }

    // Declared before m_runner, so the runner exists before the guard installs it. In reverse
    // order of destruction, the guard then lets go before the runner is destroyed.
    WatchingRunner runner;

private:
    QTemporaryDir m_device;
    ToolRunnerGuard m_runner{runner};
};

} // namespace

TEST_F(DeviceExport, EachDeviceGetsItsKindsOfBookConvertedWhereItNeeds)
{
    // The extension in capitals is still taken as a PDF and converted, giving Manual.txt.
    const QString manual = home() + QStringLiteral("/Manual.Pdf");
    writeTextPdf(manual, QStringLiteral("Read me on the Kindle"));
    const QString story = home() + QStringLiteral("/story.txt");
    writeBytes(story, "Once upon a time.\n");
    const QString comic = bookFile(QStringLiteral("chapters.cbz"), QStringLiteral("comic.cbz"));
    const QString zip = bookFile(QStringLiteral("chapters.cbz"), QStringLiteral("comic.zip"));

    CopyComicToKindle(book(QStringLiteral("Manual"), manual), device());
    CopyComicToKindle(book(QStringLiteral("Story"), story), device());
    CopyComicToKindle(book(QStringLiteral("Comic"), comic), device());
    // A Sony export is given the books folder itself, while a Kindle export is given the device's
    // root.
    CopyComicToSonyPR505(book(QStringLiteral("Story"), story), sonyBooks());
    CopyComicToSonyPR505(book(QStringLiteral("Zip comic"), zip), sonyBooks());

    EXPECT_EQ(filesUnder(kindleDocuments()), QStringList({"Manual.txt", "story.txt"}))
        << "Manual.Pdf gives Manual.txt; a comic does not go to a Kindle";
    EXPECT_TRUE(bytesOf(kindleDocuments() + "/Manual.txt").contains("Read me on the Kindle"));
    EXPECT_EQ(bytesOf(kindleDocuments() + "/story.txt"), "Once upon a time.\n");
    EXPECT_EQ(filesUnder(sonyBooks()), QStringList({"story.txt"}))
        << "a .zip book does not go to a Sony PR505";
    // Only the PDF needs a tool; the text books are copied as they are and the comics go nowhere,
    // so a single status line is recorded.
    EXPECT_EQ(runner.statusLines, QStringList({"Exporting Manual to device..."}));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    EXPECT_TRUE(filesUnder(dataFolder() + "/Temp").isEmpty()) << "no work folder is left";
}

TEST_F(DeviceExport, KindleShowsTheBusyIndicatorWhileItWorks)
{
    const QString manual = home() + QStringLiteral("/Manual.pdf");
    writeTextPdf(manual, QStringLiteral("text"));
    // A plain hidden widget serves as the busy indicator; the export must show it while the tool
    // runs and hide it again afterwards.
    QWidget progSync;
    progSync.hide();
    class BusyWatcher : public WatchingRunner
    {
    public:
        QWidget* busy = nullptr;
        bool shown = false;
        ToolResult run(const QString& program, const QStringList& arguments, const QString& folder,
                       int timeout, const WriteBound& bound) override
        {
            // Records whether the indicator was shown at the moment the tool ran, before passing
            // the run on.
            shown = !busy->isHidden();
            return WatchingRunner::run(program, arguments, folder, timeout, bound);
        }
    } watcher;
    watcher.busy = &progSync;
    // Installs the watcher in place of the fixture's runner for this test only.
    ToolRunnerGuard guard(watcher);

    CopyComicToKindle(book(QStringLiteral("Manual"), manual), device(), &progSync);

    EXPECT_TRUE(watcher.shown);
    EXPECT_TRUE(progSync.isHidden());
}

TEST_F(DeviceExport, SonyGetsAComicAsOneGreyPdfOfItsPagesUnderASafeName)
{
    struct Case
    {
        QString fixture;
        QString name;   // the book's library name
        QString onSony; // the PDF's name in the books folder
        int pages;
    };
    const Case cases[] = {
        // Member names that would act as options or commands, and a library name with a path in it.
        {"hostile-names.cbz", "../up/Spider: Tales #4", ".._up_Spider_ Tales #4.pdf", 5},
        {"rar4.cbr", "Issue 3", "Issue 3.pdf", 4}, // one page in a sub-folder
    };
    // Every page name given to mogrify must be made up, a format prefix and six digits, so no
    // member name of the archive reaches the tool as an argument.
    const QRegularExpression madeUpPage(QStringLiteral("^(PNG|JPEG|GIF|BMP):\\d{6}\\.(png|jpg|gif|bmp)$"));
    for (const Case& c : cases) {
        // Cleared for each case, so only this case's mogrify runs are checked.
        runner.runs.clear();
        // The copy is named book.<suffix>; only the library name gives the PDF its name.
        const ComicPtr comic = book(c.name, bookFile(c.fixture, "book." + QFileInfo(c.fixture).suffix()));

        CopyComicToSonyPR505(comic, sonyBooks());

        EXPECT_EQ(filesUnder(device()), QStringList({"database/media/books/" + c.onSony}))
            << "only the PDF, named after the book, inside the books folder";
        // The record was read without pages, so this count comes from the export's own load.
        EXPECT_EQ(static_cast<int>(comic->Pages.size()), c.pages) << c.fixture.toStdString();
        EXPECT_EQ(pdfPageCount(sonyBooks() + "/" + c.onSony), c.pages) << c.fixture.toStdString();
        EXPECT_EQ(runner.statusLines.last(), "Exporting " + c.name + " to device...");
        for (const QStringList& run : runner.runs) {
            if (run.first() != QLatin1String("mogrify"))
                continue;
            // The first nine entries are the program and its first eight arguments; every entry
            // after them is a page file.
            for (const QString& argument : run.mid(9))
                EXPECT_TRUE(madeUpPage.match(argument).hasMatch()) << argument.toStdString();
        }
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(comic->dbRowID)));
        // Removed so the next case's listing of the device shows only its own PDF.
        QFile::remove(sonyBooks() + "/" + c.onSony);
    }
}

TEST_F(DeviceExport, AFailedConversionOrCopyLeavesTheDeviceAsItWasAndSaysWhy)
{
    struct Case
    {
        QString failing; // the tool that fails, if any
        QString name;    // the book's library name and file name
        bool kindle;
        QString told; // the start of what the user is told
    };
    // A failing unrar leaves the RAR book with no page at all, so the user is told that no pages
    // were found rather than what the tool said. The empty text book fails without any tool.
    const Case cases[] = {
        {"mogrify", "comic.cbz", false,
         "Exporting comic.cbz to device failed: mogrify exited with code 1: it broke"},
        // A RAR book whose tool fails: no loader finds a page (the ZIP library and unzip refuse it).
        {"unrar", "comic.cbr", false,
         "Exporting comic.cbr to device failed: No pages were found in the book."},
        {"pdftotext", "book.pdf", true,
         "Exporting book.pdf to device failed: pdftotext exited with code 1: it broke"},
        {"", "empty.txt", false, "Exporting empty.txt to device failed: empty.txt is empty."},
    };
    for (const Case& c : cases) {
        const QString file = home() + "/" + c.name;
        if (c.name.endsWith(".cbz"))
            QFile::copy(fixture("chapters.cbz"), file);
        else if (c.name.endsWith(".cbr"))
            QFile::copy(fixture("rar4.cbr"), file);
        else if (c.name.endsWith(".pdf"))
            writeTextPdf(file, "text");
        else
            writeBytes(file, "");
        // An older export of the same book stays as it was.
        const QString folder = c.kindle ? kindleDocuments() : sonyBooks();
        // A Kindle gets book.txt from book.pdf, and a Sony comic gets its library name plus .pdf,
        // so each older file sits at the very name the failed export would write.
        const QString older = folder + (c.kindle ? "/book.txt" : "/" + c.name + ".pdf");
        writeBytes(older, "older export");
        // Set for each case; the last case's empty name makes no tool fail.
        runner.failProgram = c.failing;
        // Cleared so that exactly one prompt can be counted for this case.
        prompts.clear();

        const ComicPtr comic = book(c.name, file);
        if (c.kindle)
            CopyComicToKindle(comic, device());
        else
            CopyComicToSonyPR505(comic, folder);

        const std::string name = c.name.toStdString();
        // Only the older file remains: the failed export left no part of its output behind.
        EXPECT_EQ(filesUnder(folder), QStringList({QFileInfo(older).fileName()})) << name;
        EXPECT_EQ(bytesOf(older), "older export") << name;
        ASSERT_EQ(prompts.size(), 1) << name;
        EXPECT_TRUE(prompts.first().startsWith(c.told)) << prompts.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(comic->dbRowID))) << name;
        QFile::remove(older);
    }
}

TEST_F(DeviceExport, ACopyReplacesAnOlderExportOfTheSameBookWhole)
{
    const QString story = home() + QStringLiteral("/story.txt");
    writeBytes(story, "the new text");
    // The old text is longer than the new one, so writing over it in place would leave its tail
    // after "the new text".
    writeBytes(sonyBooks() + "/story.txt", "the old text, longer than the new one");

    CopyComicToSonyPR505(book(QStringLiteral("Story"), story), sonyBooks());

    EXPECT_EQ(filesUnder(sonyBooks()), QStringList({"story.txt"})) << "no temporary file stays";
    EXPECT_EQ(bytesOf(sonyBooks() + "/story.txt"), "the new text");
}

TEST_F(DeviceExport, AReaderKeepsItsPageFolderWhileItsBookIsExported)
{
    const QString file = bookFile(QStringLiteral("chapters.cbz"), QStringLiteral("comic.cbz"));
    // Read with its pages, as a reader has it; this fills the book's work folder.
    const ComicPtr shown = modDB::ReturnTheComicFromRowID(insertBook(QStringLiteral("Comic"), file));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Pages.size(), 3u);
    WorkFolder::acquire(shown->dbRowID);        // a reader holds the folder
    // The pages after the first unpack in the background, so the snapshots below wait until the
    // folder is complete.
    WorkFolder::waitForFilling(shown->dbRowID); // the rest of the book unpacks behind its first page
    QList<QByteArray> pagesBefore;
    for (const auto& page : shown->Pages)
        pagesBefore << bytesOf(page->TheFile);
    const QStringList folderBefore = filesUnder(WorkFolder::pathFor(shown->dbRowID));

    // The export works on the same book, and so on the same work folder, while the reader still
    // holds it.
    CopyComicToSonyPR505(modDB::ReturnTheComicFromRowIDWithoutPages(shown->dbRowID), sonyBooks());

    EXPECT_EQ(filesUnder(sonyBooks()), QStringList({"Comic.pdf"}));
    EXPECT_EQ(pdfPageCount(sonyBooks() + "/Comic.pdf"), 3);
    EXPECT_EQ(filesUnder(WorkFolder::pathFor(shown->dbRowID)), folderBefore)
        << "only the export's own files went";
    for (qsizetype i = 0; i < pagesBefore.size(); ++i)
        EXPECT_EQ(bytesOf(shown->Pages[i]->TheFile), pagesBefore[i])
            << "page " << i << " is as the reader had it";
    // The folder is gone only after the reader releases it and the background workers have
    // finished.
    WorkFolder::release(shown->dbRowID);
    WorkFolder::waitForWorkers();
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(shown->dbRowID)));
}

TEST_F(DeviceExport, ProgressWindowHasItsDesignAndGoesWithTheExport)
{
    frmSync* sync = frmSync::instance();
    EXPECT_TRUE(sync->isVisible());
    EXPECT_EQ(sync->size(), QSize(401, 118));
    EXPECT_EQ(sync->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(sync->windowTitle().isEmpty());
    EXPECT_EQ(sync->lblStatus->text(), QStringLiteral("Exporting book(s) to device..."));
    EXPECT_EQ(sync->StaticText1->text(), QStringLiteral("Please wait.  This may take a few moments..."));
    EXPECT_EQ(sync->ProgressBar1->value(), 20);
    EXPECT_EQ(sync->Timer1->interval(), 400);
    // While the window is open, instance() gives back that same window instead of a second one.
    EXPECT_EQ(frmSync::instance(), sync) << "one window at a time";
    QTest::keyClick(sync, Qt::Key_Escape);
    EXPECT_TRUE(sync->isVisible()) << "Escape does not close it";
    sync->close();
    // Once the window is closed, instance() makes a new window; the old pointer is only compared
    // here, never used.
    EXPECT_NE(frmSync::instance(), sync) << "closed, it is made afresh";
    frmSync::instance()->close();
}
