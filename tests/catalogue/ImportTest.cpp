#include "CatalogueTestSupport.h"
#include "FileBytes.h"
#include "FileDialogsGuard.h"
#include "FileSizeLimitGuard.h"
#include "GatedGhostScript.h"
#include "LogCapture.h"
#include "NoRegularFile.h"
#include "NumberedPdf.h"
#include "PalettePictures.h"
#include "PictureDifference.h"
#include "ToolRunnerGuard.h"
#include "ToolRuns.h"
#include "UnpackGate.h"
#include "WindowSystemInput.h"
#include "catalogue/ArchiveCover.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/BookFileCopy.h"
#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"
#include "catalogue/GhostScript.h"
#include "catalogue/PdfPageRender.h"
#include "catalogue/Pictures.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/UndecodableNames.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/ZipFirstPage.h"
#include "catalogue/frmImport.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDBImport.h"
#include "catalogue/modOpenSave.h"
#include "catalogue/theComic.h"
#include "catalogue/threadImport.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailPicture.h"
#include "controls/TolThumbnailView.h"
#include "controls/WaitLoop.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include <csignal>
#include <unistd.h>

using namespace modDB;

namespace {

// What one import showed: its log line by line, the per-book bar's values, the overall caption at
// each book's start and at the end. A run with failures keeps its window open at the end until
// the user closes it: what the window showed then, with both bars full and its one button "Close"
// the default.
struct ImportRun
{
    QStringList log;
    QList<int> bar;
    QStringList captions;
    QString finalCaption;
    bool closed = false;
    bool heldOpen = false;
    bool heldComplete = false;
};

struct Row
{
    int id;
    QString name;
    QString path;
};

class Import : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        openNewLibrary();
        grid = std::make_unique<TolThumbnailView>();
        // The library window's part, played by a grid of the test's own that takes every book.
        frmImport::setHost({grid.get(), [this](const theComic& book, const QImage& cover) {
                                grid->AddNewPictureWithDBInfo(cover, book.Name, book.dbRowID);
                            }});
    }
    void TearDown() override
    {
        frmImport::setHost({});
        CatalogueTest::TearDown();
    }

    // The import protocol over the items, watched. `during` runs on every pass of the event loop
    // while the import runs.
    ImportRun import(const QStringList& items, Platform platform = Platform::Linux,
                     std::function<void(frmImport&)> during = {})
    {
        return watched(
            [&](frmImport& window) {
                for (const QString& item : items) {
                    window.rootFolderItem = item;
                    window.PrepareImportFileList(platform);
                }
                window.DoImport(platform);
            },
            std::move(during));
    }

    // Add Book, its dialog answered with the file, watched as import() watches.
    ImportRun addBook(const QString& file)
    {
        FileDialogsGuard dialogs;
        dialogs.file = file;
        return watched([](frmImport&) { modOpenSave::AddANewComic(Platform::Linux); });
    }

    // The import that `start` runs to its end on the one import window, watched.
    ImportRun watched(const std::function<void(frmImport&)>& start,
                      std::function<void(frmImport&)> during = {})
    {
        ImportRun run;
        QPointer<frmImport> window = frmImport::instance();
        window->show();
        QObject::connect(window->progThisComic, &QProgressBar::valueChanged, window, [&run, window](int v) {
            run.bar << v;
            if (v == 1)
                run.captions << window->grpOverAll->title();
        });
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!window)
                return;
            if (during)
                during(*window);
            if (!run.heldOpen && window->btnCancel->text() == QLatin1String("Close"))
                closeHeldWindow(*window, run);
        });
        watcher.start(0);
        start(*window);
        if (run.heldOpen) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            run.closed = !window && !frmImport::existing();
            return run;
        }
        // The window is deleted by the event loop; until then its controls still tell what it showed.
        EXPECT_TRUE(window) << "the window outlives its own import";
        if (!window)
            return run;
        takeShown(*window, run);
        run.closed = !window->isVisible() && !frmImport::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << "closing the window deletes it";
        return run;
    }

    static void takeShown(const frmImport& window, ImportRun& run)
    {
        run.log = window.txtLog->toPlainText().split(QLatin1Char('\n'));
        run.finalCaption = window.grpOverAll->title();
    }

    void closeHeldWindow(frmImport& window, ImportRun& run)
    {
        run.heldOpen = true;
        takeShown(window, run);
        const auto full = [](const QProgressBar* bar) { return bar->value() == bar->maximum(); };
        run.heldComplete = full(window.progOverall) && full(window.progThisComic) && window.isVisible() &&
                           window.btnCancel->isEnabled() && window.btnCancel->isDefault();
        closeHeld(window);
    }

    // How the user closes a window kept open by failures.
    std::function<void(frmImport&)> closeHeld = [](frmImport& window) { window.btnCancel->click(); };

    static QList<Row> rows()
    {
        QList<Row> rows;
        QSqlQuery q(TheDB());
        q.exec(QStringLiteral("select rowid, Name, FullPath from Comics ORDER BY rowid"));
        while (q.next())
            rows << Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        return rows;
    }

    // The cover file's format and size; an empty format when there is none.
    static std::pair<QByteArray, QSize> cover(int id)
    {
        QImageReader reader(CoverFilePath(id));
        return {reader.format(), reader.size()};
    }

    int coverFiles() const
    {
        return int(QDir(dataFolder() + QStringLiteral("/Covers")).entryList(QDir::Files).size());
    }

    QString folder(const QString& name) const
    {
        const QString path = home() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    static void copy(const QString& fixtureName, const QString& to)
    {
        ASSERT_TRUE(QFile::copy(fixture(fixtureName), to)) << to.toStdString();
    }

    // A ZIP book whose one page is a small picture of one colour, made in place of whatever stood
    // at its path.
    void onePageBook(const QString& book, QColor colour) const
    {
        const QString page = folder(QStringLiteral("pages")) + QStringLiteral("/01.png");
        QImage picture(24, 32, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(page));
        QFile::remove(book);
        ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", book, page}), 0);
    }

    // The colour of the stored cover of a one-page book.
    static QColor coverColour(int id) { return QImage(CoverFilePath(id), "JPEG").pixelColor(12, 16); }

    std::unique_ptr<TolThumbnailView> grid;
};

QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

} // namespace

TEST_F(Import, FolderTreeIsImportedLastFoundFirst)
{
    const QString root = folder(QStringLiteral("books"));
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/a.cbz"));
    copy(QStringLiteral("deflated.cbz"), root + QStringLiteral("/Story.CBZ"));
    QDir().mkpath(root + QStringLiteral("/b"));
    copy(QStringLiteral("rar4.cbr"), root + QStringLiteral("/b/c.cbr"));
    copy(QStringLiteral("nopics.cbz"), root + QStringLiteral("/b/nopics.cbz"));
    QFile text(root + QStringLiteral("/d.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("A text book.");
    text.close();
    for (const char* other : {"/cover.jpeg", "/cbz", "/notes.md", "/b/a.cbz.bak"})
        QFile(root + QLatin1String(other)).open(QIODevice::WriteOnly);
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + QStringLiteral("/b/up")).constData()), 0);

    const ImportRun run = import({root});
    EXPECT_EQ(
        run.log,
        lines({"Commencing Book Import...", "Initializing: d.txt", "Successful import: d.txt",
               "Initializing: nopics.cbz", "Error: There was an error openning this file: nopics.cbz",
               "Initializing: c.cbr", "Successful import: c.cbr", "Initializing: a.cbz",
               "Successful import: a.cbz", "Initializing: Story.CBZ", "Successful import: Story.CBZ", ""}));
    EXPECT_EQ(run.bar, QList<int>({1, 2, 3, 4, 5, 6, 7, 1, 2, 1, 2, 3, 4, 5, 6,
                                   7, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(run.captions, QStringList({"0 / 5", "1 / 5", "2 / 5", "3 / 5", "4 / 5"}));
    EXPECT_EQ(run.finalCaption, QStringLiteral("5 / 5"));
    EXPECT_TRUE(run.closed);

    const QList<Row> stored = rows();
    ASSERT_EQ(stored.size(), 4);
    const struct
    {
        const char* name;
        const char* path;
        QByteArray format;
        QSize size;
    } expected[] = {
        {"d", "/d.txt", "png", {125, 200}},
        {"c", "/b/c.cbr", "jpeg", {11, 8}},       // page1.png
        {"a", "/a.cbz", "jpeg", {11, 8}},         // ch1/01.png
        {"Story", "/Story.CBZ", "jpeg", {11, 8}}, // ._01.jpg is no picture; 1.png is
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stored[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(stored[i].path, root + QLatin1String(expected[i].path));
        EXPECT_EQ(cover(stored[i].id), std::make_pair(expected[i].format, expected[i].size))
            << expected[i].name;
        auto item = grid->ThumbnailPictureAtIndex(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Name, QLatin1String(expected[i].name));
        EXPECT_EQ(item->dbRowID, stored[i].id);
    }
    EXPECT_EQ(grid->PictureCount(), 4);
    EXPECT_EQ(coverFiles(), 4);
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(0))) << "the import's work folder is removed";

    // The same tree again: every book is already there, so only the window's own lines appear.
    const ImportRun again = import({root});
    EXPECT_EQ(again.log,
              lines({"Commencing Book Import...", "Initializing: d.txt", "Initializing: nopics.cbz",
                     "Error: There was an error openning this file: nopics.cbz", "Initializing: c.cbr",
                     "Initializing: a.cbz", "Initializing: Story.CBZ", ""}));
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(grid->PictureCount(), 4);
}

// A book whose cover file is gone or no longer reads is left out of the grid; importing its file
// again brings it back: its cover is made anew from the book, as its first import made it, and its
// row stays as it is, a name the user gave it included. A book whose cover reads is still passed
// over without a word.
TEST_F(Import, ImportingAgainRemakesACoverThatNoLongerReads)
{
    const QString root = folder(QStringLiteral("again"));
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/junk.cbz")); // read from its archive
    copy(QStringLiteral("rar4.cbr"), root + QStringLiteral("/gone.cbr"));     // unpacked by a tool
    copy(QStringLiteral("stored.cbz"), root + QStringLiteral("/torn.cbz"));
    copy(QStringLiteral("deflated.cbz"), root + QStringLiteral("/fine.cbz"));
    QFile text(root + QStringLiteral("/tale.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("Once upon a time.") > 0);
    text.close();
    import({root});
    ASSERT_EQ(rows().size(), 5);
    QHash<QString, int> ids;         // by book name
    QHash<QString, QByteArray> made; // the cover files the first import wrote, by book name
    for (const Row& row : rows()) {
        ids.insert(row.name, row.id);
        QFile cover(CoverFilePath(row.id));
        ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
        made.insert(row.name, cover.readAll());
    }

    const struct
    {
        const char* name;                // as the first import named it
        std::optional<QByteArray> cover; // what the cover file is made to hold; none: it is removed
        const char* shownAs;             // the name the row holds when the book comes back
    } spoiled[] = {
        {"torn", QByteArray("\xFF\xD8\xFF\xE0", 4) + "and no JPEG header after", "torn"},
        {"tale", std::nullopt, "tale"},
        {"junk", QByteArray("overwritten with no picture at all"), "Junk, renamed"},
        {"gone", std::nullopt, "gone"},
    };
    for (const auto& c : spoiled) {
        const int id = ids.value(QLatin1String(c.name));
        QFile cover(CoverFilePath(id));
        if (c.cover)
            ASSERT_TRUE(cover.open(QIODevice::WriteOnly | QIODevice::Truncate) && cover.write(*c.cover) > 0);
        else
            ASSERT_TRUE(cover.remove());
        cover.close();
        QImage picture;
        ASSERT_FALSE(Covers::isPicture(id, CoverFilePath(id), picture))
            << c.name << ": the grid leaves it out";
    }
    // Renamed in the library, as the book information editor does.
    QSqlQuery rename(TheDB());
    ASSERT_TRUE(rename.exec(QStringLiteral("UPDATE Comics SET Name='Junk, renamed' WHERE Name='junk'")));
    const QList<Row> before = rows();
    const qsizetype shownBefore = grid->PictureCount();

    const ImportRun again = import({root});
    EXPECT_EQ(again.log,
              lines({"Commencing Book Import...", "Initializing: torn.cbz", "Successful import: torn.cbz",
                     "Initializing: tale.txt", "Successful import: tale.txt", "Initializing: junk.cbz",
                     "Successful import: junk.cbz", "Initializing: gone.cbr", "Successful import: gone.cbr",
                     "Initializing: fine.cbz", ""}));
    EXPECT_FALSE(again.heldOpen);
    const QList<Row> after = rows();
    ASSERT_EQ(after.size(), before.size()) << "no new row";
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].path, before[i].path);
    }
    for (const QString& name : made.keys()) {
        QFile cover(CoverFilePath(ids.value(name)));
        ASSERT_TRUE(cover.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(cover.readAll(), made.value(name)) << name.toStdString() << ": the book's own cover";
    }
    ASSERT_EQ(grid->PictureCount(), shownBefore + 4) << "each book brought back is shown";
    for (int i = 0; i < 4; ++i) {
        const auto shown = grid->ThumbnailPictureAtIndex(int(shownBefore) + i);
        EXPECT_EQ(shown->dbRowID, ids.value(QLatin1String(spoiled[i].name))) << spoiled[i].name;
        EXPECT_EQ(shown->Name, QLatin1String(spoiled[i].shownAs));
    }
    EXPECT_EQ(coverFiles(), 5);
    EXPECT_TRUE(QDir(WorkFolder::tempFolder()).entryList({QStringLiteral("cover-*")}, QDir::Files).isEmpty())
        << "no cover made ahead is left behind";
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(0))) << "the import's work folder is removed";
}

// Many covers are read ahead while one book is stored: books of one name in several folders, and a
// folder handed over twice (its books asked for twice while in flight), still come out in the
// import's order, each with its own cover, and no cover read ahead is left behind.
TEST_F(Import, CoversReadAheadKeepTheImportsOrderAndTheirBooks)
{
    const QString x = folder(QStringLiteral("x")), y = folder(QStringLiteral("y")),
                  z = folder(QStringLiteral("z"));
    QHash<QString, QColor> colours; // by book file
    for (const QString& shelf : {x, y, z}) {
        for (int n = 1; n <= 4; ++n) {
            const QString book = shelf + QStringLiteral("/%1.cbz").arg(n);
            const QColor colour = QColor::fromHsv(15 + int(colours.size()) * 30, 220, 220);
            onePageBook(book, colour);
            colours.insert(book, colour);
        }
    }
    // Last found first; the second look at x finds its books in the library.
    const ImportRun run = import({y, x, x, z});
    const std::pair<QString, bool> order[] = {{z, true}, {x, true}, {x, false}, {y, true}};
    QStringList expectedLog = {QStringLiteral("Commencing Book Import...")};
    QStringList expectedPaths;
    for (const auto& [shelf, stored] : order) {
        for (int n = 4; n >= 1; --n) {
            expectedLog << QStringLiteral("Initializing: %1.cbz").arg(n);
            if (stored) {
                expectedLog << QStringLiteral("Successful import: %1.cbz").arg(n);
                expectedPaths << shelf + QStringLiteral("/%1.cbz").arg(n);
            }
        }
    }
    EXPECT_EQ(run.log, expectedLog + QStringList{QString()});
    QStringList paths;
    for (const Row& row : rows()) {
        paths << row.path;
        const QColor stored = coverColour(row.id);
        const QColor made = colours.value(row.path);
        EXPECT_LE(std::abs(stored.hue() - made.hue()), 4) << row.path.toStdString();
    }
    EXPECT_EQ(paths, expectedPaths);
    EXPECT_TRUE(QDir(WorkFolder::tempFolder()).entryList({QStringLiteral("cover-*")}, QDir::Files).isEmpty())
        << "every cover read ahead is stored or dropped";
}

// A cover read ahead stands for its book only while the book file is the one that was read: a book
// removed after its cover was read is an error line and no row, and one replaced under its name
// gets the cover of what replaced it. Between the reading ahead and the store, 3.cbz is removed
// and 2.cbz replaced by a book of another colour.
TEST_F(Import, ABookChangedAfterItsCoverWasReadAheadIsReadAgain)
{
    ASSERT_GE(ArchiveCover::mostHeld(), 2) << "the books after the first are read ahead";
    const QString root = folder(QStringLiteral("changing"));
    const auto hue = [](int n) { return QColor::fromHsv(40 * n, 220, 220); };
    for (int n = 1; n <= 5; ++n)
        onePageBook(root + QStringLiteral("/%1.cbz").arg(n), hue(n));
    const QString replacement = folder(QStringLiteral("other")) + QStringLiteral("/2.cbz");
    onePageBook(replacement, hue(7));
    QStringList changed;
    ArchiveCover::setBeforeTakingReadAhead([&](const QString& book) {
        const QString name = QFileInfo(book).fileName();
        if (name == QLatin1String("3.cbz"))
            QFile::remove(book);
        else if (name == QLatin1String("2.cbz"))
            std::filesystem::rename(replacement.toStdString(), book.toStdString());
        changed << name;
    });
    const LogCapture reasons("quarvel.catalogue");
    const ImportRun run = import({root});
    ArchiveCover::setBeforeTakingReadAhead({});

    EXPECT_EQ(changed, QStringList({"4.cbz", "3.cbz", "2.cbz", "1.cbz"})) << "each read ahead";
    EXPECT_EQ(run.log,
              lines({"Commencing Book Import...", "Initializing: 5.cbz", "Successful import: 5.cbz",
                     "Initializing: 4.cbz", "Successful import: 4.cbz", "Initializing: 3.cbz",
                     "Error: There was an error openning this file: 3.cbz", "Initializing: 2.cbz",
                     "Successful import: 2.cbz", "Initializing: 1.cbz", "Successful import: 1.cbz", ""}));
    EXPECT_TRUE(run.heldOpen) << "the book that is gone is a failure of the run";
    EXPECT_FALSE(
        reasons.messages.filter(QStringLiteral("3.cbz")).filter(QStringLiteral("No such file")).isEmpty())
        << "the reason is logged: " << reasons.messages.join(QLatin1Char('|')).toStdString();
    const std::pair<int, int> expected[] = {{5, 5}, {4, 4}, {2, 7}, {1, 1}}; // book, colour of its cover
    const QList<Row> stored = rows();
    ASSERT_EQ(stored.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto [book, colour] = expected[i];
        EXPECT_EQ(stored[i].path, root + QStringLiteral("/%1.cbz").arg(book));
        EXPECT_LE(std::abs(coverColour(stored[i].id).hue() - hue(colour).hue()), 4) << book;
    }
    EXPECT_EQ(coverFiles(), 4);
    EXPECT_TRUE(QDir(WorkFolder::tempFolder()).entryList({QStringLiteral("cover-*")}, QDir::Files).isEmpty())
        << "the covers read of the old files are dropped";
}

TEST_F(Import, PreviewIsTheCoverAtFiftyPixels)
{
    const QString root = folder(QStringLiteral("p"));
    QImage page(1000, 1500, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    ASSERT_TRUE(page.save(root + QStringLiteral("/01.png")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", root + "/tall.cbz", root + "/01.png"}), 0);
    QSize preview;
    import({root + QStringLiteral("/tall.cbz")}, Platform::Linux, [&](frmImport& window) {
        if (!window.canThumb->backdrop().isNull())
            preview = window.canThumb->backdrop().size();
});
EXPECT_EQ(cover(1).second, QSize(133, 200));
EXPECT_EQ(preview, QSize(33, 50));
}

TEST_F(Import, StepsAreToldWithoutAWindow)
{
    const QString book = folder(QStringLiteral("s")) + QStringLiteral("/tale.txt");
    QFile text(book);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("Once upon a time.") > 0);
    text.close();
    QList<int> progress;
    QStringList log;
    QList<std::pair<int, QSize>> stored;
    int failures = 0;
    const ImportSteps steps{[&](int step) { progress << step; }, [&](const QString& line) { log << line; },
                            [&](const theComic& book, const QImage& cover) {
                                stored << std::pair{book.dbRowID, cover.size()};
                            },
                            [&] { ++failures; }};
    AddBookToDBFromFile(book, Platform::Linux, steps);
    EXPECT_EQ(progress, QList<int>({2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(log, QStringList{QStringLiteral("Successful import: tale.txt")});
    EXPECT_EQ(stored, (QList<std::pair<int, QSize>>{{1, QSize(125, 200)}}));
    EXPECT_FALSE(frmImport::existing());
    // A book already in the library is skipped without a word.
    AddBookToDBFromFile(book, Platform::Linux, steps);
    EXPECT_EQ(progress.size(), 6);
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(failures, 0) << "nor is a skip a failure";
}

TEST_F(Import, BookStoredWhileItsCoverIsMadeIsNotAddedTwice)
{
    // Another path stores the book after the import's first look, while its cover is made: the
    // look in the transaction that would add the row finds it, and the book is skipped as ever.
    const QString comic = folder(QStringLiteral("d")) + QStringLiteral("/tale.cbz");
    copy(QStringLiteral("chapters.cbz"), comic);
    const QString text = folder(QStringLiteral("d")) + QStringLiteral("/tale.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("Once upon a time.") > 0);
    file.close();
    using Add = void (*)(const QString&, Platform, const ImportSteps&);
    for (const auto& [book, add] : {std::pair<QString, Add>{comic, AddComicToDBFromFile},
                                    std::pair<QString, Add>{text, AddBookToDBFromFile}}) {
        QStringList log;
        int stored = 0;
        int failures = 0;
        const ImportSteps steps{[&](int step) {
                                    if (step == 2)
                                        insertBook(QStringLiteral("elsewhere"), book);
                                },
                                [&](const QString& line) { log << line; },
                                [&](const theComic&, const QImage&) { ++stored; }, [&] { ++failures; }};
        add(book, Platform::Linux, steps);
        EXPECT_EQ(libraryPaths().count(book), 1) << book.toStdString();
        EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(coverFiles(), 0) << "no cover left behind";
    }
}

TEST_F(Import, NothingCollectedClosesAtOnce)
{
    const ImportRun run = import({folder(QStringLiteral("empty"))});
    EXPECT_EQ(run.log, lines({"Commencing Book Import...", ""}));
    EXPECT_EQ(run.finalCaption, QStringLiteral("0 / 0"));
    EXPECT_TRUE(run.closed);
}

TEST_F(Import, FailuresStayOnScreenUntilTheUserClosesTheWindow)
{
    const QString root = folder(QStringLiteral("broken"));
    const std::pair<const char*, QByteArray> books[] = {
        {"/text.cbz", "This is no ZIP archive."},
        {"/empty.cbz", {}},
        {"/broken.cbr", QByteArray("Rar!\x1a\x07\x00", 7) + "and nothing more"},
        {"/broken.pdf", "%PDF-1.4\n% and nothing more\n"},
    };
    for (const auto& [name, bytes] : books) {
        QFile book(root + QLatin1String(name));
        ASSERT_TRUE(book.open(QIODevice::WriteOnly));
        book.write(bytes);
    }
    const std::pair<const char*, std::function<void(frmImport&)>> ways[] = {
        {"button", [](frmImport& w) { QTest::mouseClick(w.btnCancel, Qt::LeftButton); }},
        {"Return", [](frmImport& w) { QTest::keyClick(&w, Qt::Key_Return); }},
        {"Escape", [](frmImport& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](frmImport& w) { w.close(); }},
    };
    for (const auto& [way, close] : ways) {
        closeHeld = close;
        const ImportRun run = import({root});
        EXPECT_TRUE(run.heldOpen) << way;
        EXPECT_TRUE(run.heldComplete) << way;
        EXPECT_EQ(
            run.log,
            lines({"Commencing Book Import...", "Initializing: text.cbz",
                   "Error: There was an error openning this file: text.cbz", "Initializing: empty.cbz",
                   "Error: There was an error openning this file: empty.cbz", "Initializing: broken.pdf",
                   "Error: There was an error openning this file: broken.pdf", "Initializing: broken.cbr",
                   "Error: There was an error openning this file: broken.cbr", ""}))
            << way;
        EXPECT_EQ(run.finalCaption, QStringLiteral("4 / 4")) << way;
        EXPECT_TRUE(run.closed) << way << ": closed, and the next import gets a new window";
        EXPECT_TRUE(rows().isEmpty()) << way;
    }

    const QString clean = folder(QStringLiteral("clean"));
    copy(QStringLiteral("chapters.cbz"), clean + QStringLiteral("/a.cbz"));
    const ImportRun run = import({clean});
    EXPECT_FALSE(run.heldOpen) << "a run without failures closes by itself";
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(rows().size(), 1);
}

// Qt reads a name that is no UTF-8 with replacement characters, and the path it makes of it names
// no file: such a book cannot be imported, but is named in the log rather than passed over.
TEST_F(Import, ABookWhoseNameQtCannotHoldIsNamedInTheLog)
{
    const QString root = folder(QStringLiteral("odd"));
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/good.cbz"));
    const std::string rootBytes = QFile::encodeName(root).toStdString();
    ASSERT_TRUE(std::filesystem::create_directory(rootBytes + "/dir\xff"));
    for (const char* name : {"/bad\xff\xfe.cbz", "/dir\xff/inner.cbz", "/dir\xff/notes.md", "/pic\xff.jpeg"})
        ASSERT_TRUE(std::filesystem::copy_file(fixture(QStringLiteral("chapters.cbz")).toStdString(),
                                               rootBytes + name));

    const ImportRun run = import({root});
    EXPECT_EQ(run.log, lines({"Commencing Book Import...",
                              "Error: There was an error openning this file: bad\\xff\\xfe.cbz",
                              "Error: There was an error openning this file: dir\\xff/inner.cbz",
                              "Initializing: good.cbz", "Successful import: good.cbz", ""}));
    EXPECT_TRUE(run.heldOpen) << "a book left out is a failure of the run";
    EXPECT_TRUE(run.heldComplete);
    EXPECT_EQ(run.captions, QStringList{"2 / 3"}) << "the books left out count among those found";
    EXPECT_EQ(run.finalCaption, QStringLiteral("3 / 3"));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].path, root + QStringLiteral("/good.cbz"));
}

// The names that test makes, which Qt cannot hold, go with the test's HOME as every other name does.
TEST(HomeGuard, TakesAwayNamesQtCannotHold)
{
    QString made;
    {
        const HomeGuard home;
        made = home.path();
        const std::string folder = QFile::encodeName(made).toStdString() + "/dir\xff";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ASSERT_TRUE(std::ofstream(folder + "/bad\xff\xfe.cbz") << "a book");
    }
    EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
}

// The window's line for a book it could not import is a fixed text; why the book was not imported
// goes to the log as a warning, which shows without any logging rule. A file that is no archive,
// damaged RAR and PDF books, an archive without pages and one whose pages do not decode, a book
// file gone before its import and a book whose name Qt cannot hold.
TEST_F(Import, WhyABookWasNotImportedIsLoggedAsAWarning)
{
    const QString root = folder(QStringLiteral("refused"));
    const std::pair<const char*, QByteArray> written[] = {
        {"/text.cbz", "This is no ZIP archive."},
        {"/broken.cbr", QByteArray("Rar!\x1a\x07\x00", 7) + "and nothing more"},
        {"/broken.pdf", "%PDF-1.4\n% and nothing more\n"},
    };
    for (const auto& [name, bytes] : written) {
        QFile book(root + QLatin1String(name));
        ASSERT_TRUE(book.open(QIODevice::WriteOnly) && book.write(bytes) > 0);
    }
    copy(QStringLiteral("nopics.cbz"), root + QStringLiteral("/nopics.cbz"));
    copy(QStringLiteral("nodecodable.cbz"), root + QStringLiteral("/nodecodable.cbz"));
    const std::string undecodable = QFile::encodeName(root).toStdString() + "/bad\xff.cbz";
    ASSERT_TRUE(
        std::filesystem::copy_file(fixture(QStringLiteral("chapters.cbz")).toStdString(), undecodable));
    const QString gone = root + QStringLiteral("/gone.cbz");

    const LogCapture log("quarvel.catalogue");
    const ImportRun run = import({root});
    AddComicToDBFromFile(gone, Platform::Linux);

    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(run.log.filter(QStringLiteral("Error: There was an error openning this file: ")).size(), 6);
    const std::pair<QString, const char*> cases[] = {
        {root + QStringLiteral("/text.cbz"), "no page was found in it; the ZIP library refused it: "},
        {root + QStringLiteral("/broken.cbr"), "no page was found in it"},
        {root + QStringLiteral("/broken.pdf"), "no page was found in it"},
        {root + QStringLiteral("/nopics.cbz"), "no page was found in it"},
        {root + QStringLiteral("/nodecodable.cbz"), "none of its pages decodes as a picture"},
        {gone, "No such file or directory"},
        {root + QStringLiteral("/bad\\xff.cbz"), "not UTF-8"},
    };
    for (const auto& [book, reason] : cases)
        EXPECT_EQ(
            log.warnings.filter(QStringLiteral("Importing ") + book).filter(QLatin1String(reason)).size(), 1)
            << book.toStdString() << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
}

// A book that must be copied into its work folder to be unpacked (a RAR book, a ZIP book the ZIP
// library refuses, a PDF book) gets no pages when the disk is full: the window shows its fixed line,
// and the log blames the copy, with the system's reason, not the book.
TEST_F(Import, ABookWhoseCopyFailsIsLoggedWithTheCopysReason)
{
    struct Case
    {
        const char* book;
        const char* reason;
    };
    const Case cases[] = {
        {"rar4.cbr", "its copy into its work folder failed: File too large"},
        {"zip64.cbz", "its copy into its work folder failed: File too large; the ZIP library refused it: "},
        {"book12.pdf", "its copy into its work folder failed: File too large"},
    };
    for (const Case& c : cases) {
        const QString book = fixture(QLatin1String(c.book));
        QStringList shown;
        ImportSteps steps;
        steps.log = [&shown](const QString& line) { shown << line; };
        const LogCapture log("quarvel.catalogue");
        {
            const FileSizeLimitGuard fullDisk;
            AddComicToDBFromFile(book, Platform::Linux, steps);
        }
        EXPECT_EQ(shown, QStringList{openErrorLine(QLatin1String(c.book))}) << c.book;
        const QString reason = QStringLiteral("Importing ") + book + QStringLiteral(" failed: ") + c.reason;
        EXPECT_EQ(log.warnings.filter(reason).size(), 1)
            << c.book << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(rows().isEmpty());
}

// A book whose work folder cannot be made (a data folder that cannot be written, here a file where
// Temp must be) gets no pages alike: the log blames the folder, with the system's reason.
TEST_F(Import, ABookWhoseWorkFolderCannotBeMadeIsLoggedWithTheFoldersReason)
{
    const QString temp = modDB::tempFolderPath();
    ASSERT_TRUE(WorkFolder::removeFolder(temp));
    writeBytes(temp, "in the way");
    for (const char* name : {"rar4.cbr", "book12.pdf"}) {
        const QString book = fixture(QLatin1String(name));
        const LogCapture log("quarvel.catalogue");
        AddComicToDBFromFile(book, Platform::Linux, {});
        const QString reason = QStringLiteral("Importing ") + book +
                               QStringLiteral(" failed: its work folder could not be made: ") +
                               qt_error_string(ENOTDIR);
        EXPECT_EQ(log.warnings.filter(reason).size(), 1)
            << name << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(rows().isEmpty());
}

// Anyone who may rename in the books folder can put something else at a book's path while a folder
// is imported. Each is refused as no regular file without waiting, whatever loaders its name calls
// (a text book's none): the window gets its fixed line, the log the reason. Each pipe is fed a whole
// book.
TEST_F(Import, WhatIsNoRegularFileAtABooksPathIsRefusedWithoutWaiting)
{
    const QByteArray book = bytesOf(fixture(QStringLiteral("chapters.cbz")));
    using OneBook = void (*)(const QString&, Platform, const ImportSteps&);
    const std::pair<const char*, OneBook> imports[] = {
        {".cbz", AddComicToDBFromFile},
        {".cbr", AddComicToDBFromFile},
        {".pdf", AddComicToDBFromFile},
        {".txt", AddBookToDBFromFile},
    };
    for (const auto& [extension, importOne] : imports) {
        for (const NoRegularFile::Kind kind : NoRegularFile::kKinds) {
            const std::string name = NoRegularFile::nameOf(kind) + std::string(" as ") + extension;
            const QString path = home() + QStringLiteral("/Book") + QLatin1String(extension);
            const NoRegularFile atPath(kind, path, book);
            ASSERT_TRUE(atPath.made()) << name;
            QStringList shown;
            ImportSteps steps;
            steps.log = [&shown](const QString& line) { shown << line; };
            const LogCapture log("quarvel.catalogue");
            importOne(path, Platform::Linux, steps);
            EXPECT_EQ(shown, QStringList{openErrorLine(QFileInfo(path).fileName())}) << name;
            const QString reason =
                QStringLiteral("Importing ") + path + QStringLiteral(" failed: not a regular file");
            EXPECT_EQ(log.warnings.filter(reason).size(), 1)
                << name << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_TRUE(rows().isEmpty());
}

// What the user names as a book, choosing it in Add Book or importing a folder that holds it, is
// judged as what is put at a book's path during the import is: a pipe or a link to a device gets the
// window's fixed line and the reason in the log. A folder named like a book is walked as a folder,
// and a link to nothing in a folder is left out.
TEST_F(Import, WhatIsNoRegularFileNamedAsABookIsRefusedInTheLog)
{
    const QByteArray book = bytesOf(fixture(QStringLiteral("chapters.cbz")));
    const QString root = folder(QStringLiteral("named"));
    const std::pair<const char*, std::function<ImportRun(const QString&)>> ways[] = {
        {"Add Book", [this](const QString& path) { return addBook(path); }},
        {"a folder walk", [this, &root](const QString&) { return import({root}); }},
    };
    for (const auto& [way, importNamed] : ways) {
        for (const char* name : {"Book.cbz", "Book.txt"}) {
            for (const NoRegularFile::Kind kind :
                 {NoRegularFile::Kind::Pipe, NoRegularFile::Kind::LinkToADevice}) {
                const std::string label =
                    NoRegularFile::nameOf(kind) + std::string(" as ") + name + " by " + way;
                const QString path = root + QLatin1Char('/') + QLatin1String(name);
                const NoRegularFile atPath(kind, path, book);
                ASSERT_TRUE(atPath.made()) << label;
                const LogCapture log("quarvel.catalogue");
                const ImportRun run = importNamed(path);
                EXPECT_EQ(run.log, QStringList({QStringLiteral("Commencing Book Import..."),
                                                QStringLiteral("Initializing: ") + QLatin1String(name),
                                                openErrorLine(QLatin1String(name)), QString()}))
                    << label;
                EXPECT_TRUE(run.heldOpen) << label;
                const QString reason =
                    QStringLiteral("Importing ") + path + QStringLiteral(" failed: not a regular file");
                EXPECT_EQ(log.warnings.filter(reason).size(), 1)
                    << label << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
            }
        }
    }
    EXPECT_TRUE(rows().isEmpty());

    const QString shelf = folder(QStringLiteral("walked/Shelf.cbz"));
    copy(QStringLiteral("chapters.cbz"), shelf + QStringLiteral("/a.cbz"));
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/nothing"), shelf + QStringLiteral("/Gone.cbz")));
    const ImportRun walked = import({folder(QStringLiteral("walked"))});
    EXPECT_EQ(walked.log,
              lines({"Commencing Book Import...", "Initializing: a.cbz", "Successful import: a.cbz", ""}));
}

TEST(UndecodableNames, BytesThatAreNoUtf8AreShownEscaped)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"plain.cbz", QStringLiteral("plain.cbz")},
        {"bad\xff\xfe.cbz", QStringLiteral("bad\\xff\\xfe.cbz")},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80.cbz", QStringLiteral("café 😀.cbz")},
        {"\xc0\xaf.cbz", QStringLiteral("\\xc0\\xaf.cbz")},           // an overlong slash
        {"\xed\xa0\x80.cbz", QStringLiteral("\\xed\\xa0\\x80.cbz")},  // a surrogate
        {"a\xe2\x82", QStringLiteral("a\\xe2\\x82")},                 // cut short at the end
        {"\xe2\x82z", QStringLiteral("\\xe2\\x82z")},                 // cut short by a letter
        {"\xf4\x90\x80\x80", QStringLiteral("\\xf4\\x90\\x80\\x80")}, // beyond U+10FFFF
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(UndecodableNames::escaped(bytes), shown) << bytes.toHex().toStdString();
}

TEST_F(Import, ExtensionsAcceptedBySection)
{
    struct Case
    {
        const char* name;
        bool mac, windows, windowsWithGhostScript, linux;
    };
    const Case cases[] = {
        {"a.cbz", true, true, true, true},     {"A.CBR", true, true, true, true},
        {"a.rar", true, true, true, true},     {"a.zip", true, true, true, true},
        {"a.pdf", false, false, true, true},   {"a.txt", false, false, false, true},
        {"a.rtf", false, false, false, false}, {"a.cbz.bak", false, false, false, false},
        {"cbz", false, false, false, false},   {"a.jpeg", false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(frmImport::isAcceptedBookFile(name, Platform::MacOSX), c.mac) << c.name;
        EXPECT_EQ(frmImport::isAcceptedBookFile(name, Platform::Windows), c.windows) << c.name;
        EXPECT_EQ(frmImport::isAcceptedBookFile(name, Platform::Linux), c.linux) << c.name;
        modComicHandler::GhostScriptExists = true;
        EXPECT_EQ(frmImport::isAcceptedBookFile(name, Platform::Windows), c.windowsWithGhostScript) << c.name;
        modComicHandler::GhostScriptExists = false;
    }
}

TEST_F(Import, FirstPageThatDecodesMakesTheCover)
{
    // A first page that declares more than the archive reading holds in memory, junk after a JPEG
    // header, before a page that is a picture.
    const QString huge = folder(QStringLiteral("huge"));
    QFile junk(huge + QStringLiteral("/01.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) &&
                junk.write(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(ZipFirstPage::kMostPageBytes, '\0')) >
                    0);
    junk.close();
    QImage second(12, 8, QImage::Format_RGB32);
    second.fill(Qt::darkGreen);
    ASSERT_TRUE(second.save(huge + QStringLiteral("/02.png")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"),
                                {"-qj", huge + "/hugefirst.cbz", junk.fileName(), huge + "/02.png"}),
              0);

    struct Case
    {
        QString book;
        bool fromArchive; // whether the archive reading takes the book, or leaves it to unpacking
        bool imported;
        QSize cover; // the first page that decodes
    };
    const Case cases[] = {
        {fixture(QStringLiteral("badfirst.cbz")), true, true, {12, 8}},
        {fixture(QStringLiteral("badfirst.cbr")), false, true, {12, 8}},
        {fixture(QStringLiteral("nodecodable.cbz")), true, false, {}},
        {fixture(QStringLiteral("samenames.cbz")), true, true, {16, 8}}, // a/01.png comes before b/01.png
        {fixture(QStringLiteral("numbered.cbz")), true, true, {19, 8}},  // 9.png comes before 10.png
        {fixture(QStringLiteral("numbered.cbr")), false, true, {19, 8}},
        {huge + QStringLiteral("/hugefirst.cbz"), false, true, {12, 8}},
    };
    for (const Case& c : cases) {
        const QString name = QFileInfo(c.book).fileName();
        const std::string label = name.toStdString();
        EXPECT_EQ(ZipFirstPage::read(c.book, 400).outcome != ZipFirstPage::Outcome::Refused, c.fromArchive)
            << label;
        const int before = int(rows().size());
        const ImportRun run = import({c.book});
        ASSERT_EQ(run.log.size(), 4) << label;
        EXPECT_EQ(run.log[2],
                  (c.imported ? QStringLiteral("Successful import: ")
                              : QStringLiteral("Error: There was an error openning this file: ")) +
                      name);
        EXPECT_EQ(int(rows().size()), before + (c.imported ? 1 : 0)) << label;
        EXPECT_EQ(coverFiles(), int(rows().size())) << label;
        if (c.imported) {
            EXPECT_EQ(cover(rows().last().id).second, c.cover) << label;
        }
    }
}

TEST_F(Import, CoverThatCannotBeWrittenLeavesNoRow)
{
    // Where the cover would go stands a folder, as a full disk would refuse the file.
    QDir().mkpath(CoverFilePath(1));
    const ImportRun run = import({fixture(QStringLiteral("chapters.cbz"))});
    EXPECT_EQ(run.log[2], QStringLiteral("Error: There was an error with this file: chapters.cbz"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(grid->PictureCount(), 0);

    // Once the cover can be written, the next import adds the book exactly once.
    QDir().rmdir(CoverFilePath(1));
    import({fixture(QStringLiteral("chapters.cbz"))});
    import({fixture(QStringLiteral("chapters.cbz"))});
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(cover(rows()[0].id).first, QByteArray("jpeg"));
}

TEST_F(Import, CancelStopsAfterTheBookInProgress)
{
    const QString root = folder(QStringLiteral("four"));
    for (const char* name : {"/1.cbz", "/2.cbz", "/3.cbz", "/4.cbz"})
        copy(QStringLiteral("chapters.cbz"), root + QLatin1String(name));
    const std::pair<const char*, std::function<void(frmImport&)>> ways[] = {
        {"Cancel", [](frmImport& w) { QTest::mouseClick(w.btnCancel, Qt::LeftButton); }},
        {"Escape", [](frmImport& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](frmImport& w) { w.close(); }},
    };
    for (const auto& [way, stop] : ways) {
        bool stopped = false;
        QString caption;
        const ImportRun run = import({root}, Platform::Linux, [&](frmImport& window) {
            if (stopped || !window.txtLog->toPlainText().contains(QStringLiteral("Successful import")))
                return;
            stopped = true;
            stop(window);
            caption = window.btnCancel->text() + (window.btnCancel->isEnabled() ? " enabled" : " disabled");
        });
        EXPECT_EQ(caption, QStringLiteral("Closing disabled")) << way;
        EXPECT_EQ(run.log.mid(1),
                  lines({"Initializing: 4.cbz", "Successful import: 4.cbz", "Cleaning up and closing..."}))
            << way;
        EXPECT_EQ(run.finalCaption, QStringLiteral("1 / 4")) << way;
        EXPECT_TRUE(run.closed) << way;
        EXPECT_EQ(rows().size(), 1) << way << ": the book in progress is finished, nothing else is begun";
        EXPECT_EQ(coverFiles(), 1) << way;
        QSqlQuery(TheDB()).exec(QStringLiteral("DELETE FROM Comics"));
        QDir(dataFolder() + QStringLiteral("/Covers")).removeRecursively();
        QDir(dataFolder()).mkdir(QStringLiteral("Covers"));
    }
}

TEST_F(Import, CancelBeforeTheFirstBookStillNamesIt)
{
    const QString root = folder(QStringLiteral("two"));
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/1.cbz"));
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/2.cbz"));
    bool stopped = false;
    const ImportRun run = import({root}, Platform::Linux, [&](frmImport& window) {
        if (!std::exchange(stopped, true))
            window.btnCancel->click();
    });
    EXPECT_EQ(run.log,
              lines({"Commencing Book Import...", "Cleaning up and closing...Initializing: 2.cbz", ""}));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Import, APdfPageWhoseRenderDoesNotEndEndsTheCoverSearch)
{
    // GhostScript's run of a PDF book's first page does not end: it hangs until the user quits, or
    // is killed at its time limit. It is waited for as the book's load is: the user's input is held
    // meanwhile, but the import window's, whose Cancel is acted on at once, and the quit stops it. A
    // run cut short ends the book's cover search: no further page is rendered, and the book is not
    // imported, as a book none of whose pages gives a cover. A run that ends without a page leaves
    // the next page to try.
    enum class FirstRun
    {
        HangsUntilTheQuit,
        TimesOut,
        EndsWithoutAPage
    };
    struct Case
    {
        const char* label;
        FirstRun first;
        bool imported;
    };
    const Case cases[] = {
        {"stopped by the quit", FirstRun::HangsUntilTheQuit, false},
        {"out of its time", FirstRun::TimesOut, false},
        {"ended without a page", FirstRun::EndsWithoutAPage, true},
    };
    const QString pdf = folder(QStringLiteral("pdf")) + QStringLiteral("/Three.pdf");
    writeNumberedPdf(pdf, 3);
    for (const Case& c : cases) {
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        UnpackGate gate(&holdEachRender);
        // A render that the quit never reached would end only once the gate opens by itself.
        if (c.first == FirstRun::HangsUntilTheQuit)
            gate.openFromAnotherThreadAfter(std::chrono::minutes(1));
        else
            gate.open();
        if (c.first == FirstRun::TimesOut)
            ghostScript.timeOutRuns(1);
        if (c.first == FirstRun::EndsWithoutAPage)
            ghostScript.failRuns(1);
        bool held = false;
        bool waitedAsTheLoad = false;
        QString caption;
        const auto quitDuringTheRender = [&](frmImport& window) {
            if (held || gate.arrivals() == 0)
                return;
            held = true;
            waitedAsTheLoad = WaitLoop::running();
            // Cancel, as the window system brings it, reaches the import window inside the wait.
            WindowSystemInput::mouseClick(
                window.windowHandle(), window.btnCancel->mapTo(&window, window.btnCancel->rect().center()));
            EXPECT_TRUE(QTest::qWaitFor(
                [&window] { return window.btnCancel->text() == QLatin1String("Closing"); }, 60000));
            caption = window.btnCancel->text();
            // The quit's steps: the tools stopped, then the renders and the book work waited for.
            const WorkStops::Stop stop;
            gate.open();
            PdfPageRender::waitForRenders();
            BackgroundWork::pool().waitForDone();
        };
        LogCapture log("quarvel.catalogue");
        const ImportRun run = import({pdf}, Platform::Linux,
                                     c.first == FirstRun::HangsUntilTheQuit
                                         ? std::function<void(frmImport&)>(quitDuringTheRender)
                                         : nullptr);

        ASSERT_FALSE(gate.openedByItself()) << c.label << ": the render was never stopped: it hung";
        EXPECT_EQ(ghostScript.rendersOf(1), 1) << c.label;
        EXPECT_EQ(ghostScript.rendersOf(2), c.imported ? 1 : 0) << c.label;
        EXPECT_EQ(ghostScript.rendersOf(3), 0) << c.label;
        EXPECT_EQ(rows().size(), c.imported ? 1 : 0) << c.label;
        EXPECT_EQ(coverFiles(), int(rows().size())) << c.label;
        EXPECT_EQ(run.log.join('\n').contains(openErrorLine(QStringLiteral("Three.pdf"))), !c.imported)
            << c.label << ": " << run.log.join('\n').toStdString();
        EXPECT_EQ(log.warnings.filter(QStringLiteral("the making of a page did not end")).size(),
                  c.imported ? 0 : 1)
            << c.label << ": " << log.warnings.join('\n').toStdString();
        if (c.first == FirstRun::HangsUntilTheQuit) {
            EXPECT_TRUE(held) << c.label;
            EXPECT_TRUE(waitedAsTheLoad) << c.label << ": the render was not waited for as the load is";
            EXPECT_EQ(caption, QStringLiteral("Closing")) << c.label << ": Cancel was not acted on";
            EXPECT_TRUE(run.closed) << c.label;
        }
        QSqlQuery(TheDB()).exec(QStringLiteral("DELETE FROM Comics"));
        QDir(dataFolder() + QStringLiteral("/Covers")).removeRecursively();
        QDir(dataFolder()).mkdir(QStringLiteral("Covers"));
    }
}

namespace {
// An outside tool first on the PATH while it lives that hangs: it tells its process id (ToolRuns),
// sleeps for half a minute (in a process of its own) and only then says it has ended. Given the
// first argument of the runs it hangs on (a command of the tool's), it hands the others to the real
// tool.
class HangingTool
{
public:
    explicit HangingTool(const QString& tool, const QByteArray& hangsOn = {}) : m_path(qgetenv("PATH"))
    {
        EXPECT_TRUE(QDir().mkpath(runs().path()));
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(tool));
        QFile program(m_tools.filePath(tool));
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        if (!hangsOn.isEmpty())
            program.write("[ \"$1\" = '" + hangsOn + "' ] || exec '" + real + "' \"$@\"\n");
        program.write(ToolRuns::heldLines(runs().told(), "'" + QFile::encodeName(endedFile()) + "'"));
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + m_path);
    }
    ~HangingTool() { qputenv("PATH", m_path); }
    HangingTool(const HangingTool&) = delete;
    HangingTool& operator=(const HangingTool&) = delete;

    ToolRuns runs() const { return ToolRuns(m_tools.filePath(QStringLiteral("tool.runs"))); }
    QString endedFile() const { return m_tools.filePath(QStringLiteral("tool.ended")); }

private:
    QTemporaryDir m_tools;
    const QByteArray m_path;
};
} // namespace

TEST_F(Import, CancelDuringARenderThatHangsStopsItAndEndsTheImport)
{
    // The last book the import comes to is a PDF book whose first page GhostScript never renders.
    // Cancel during that render ends the import at once: the render is stopped with all it started,
    // the book is not imported and gets its line, and the books before it stay.
    const QString root = folder(QStringLiteral("hangs"));
    writeNumberedPdf(root + QStringLiteral("/1.pdf"), 1);
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/2.cbz"));
    copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/3.cbz"));
    const HangingTool ghostScript(QStringLiteral("gs"));
    bool cancelled = false;
    const ImportRun run = import({root}, Platform::Linux, [&](frmImport& window) {
        if (cancelled || !ghostScript.runs().any())
            return;
        cancelled = true;
        QTest::mouseClick(window.btnCancel, Qt::LeftButton);
    });

    ASSERT_TRUE(cancelled) << "the render never started";
    EXPECT_EQ(run.log.mid(1),
              lines({"Initializing: 3.cbz", "Successful import: 3.cbz", "Initializing: 2.cbz",
                     "Successful import: 2.cbz", "Initializing: 1.pdf"})
                  << QStringLiteral("Cleaning up and closing...") + openErrorLine(QStringLiteral("1.pdf"))
                  << QString());
    EXPECT_TRUE(run.closed);
    QStringList names;
    for (const Row& row : rows())
        names << row.name;
    EXPECT_EQ(names, QStringList({"3", "2"}));
    EXPECT_EQ(coverFiles(), 2);
    const QList<pid_t> renders = ghostScript.runs().ids();
    ASSERT_EQ(renders.size(), 1) << "GhostScript ran once";
    EXPECT_TRUE(ToolRuns::ended(renders.first())) << "GhostScript still runs";
    EXPECT_FALSE(QFileInfo::exists(ghostScript.endedFile())) << "the import waited for the render";
}

TEST_F(Import, CancelDuringAnyWaitOfTheBookInProgressStopsItsLoadAndEndsTheImport)
{
    // Whatever the last book's load waits on, the import window's Cancel (its button, Escape or its
    // close, as the window system brings them) is acted on meanwhile: the tool or the copy is
    // stopped, no further loader runs, the book gets its line, and the books before it stay.
    using namespace WindowSystemInput;
    struct Case
    {
        const char* label;
        const char* fixture; // the book in progress, or a PDF book when none
        const char* tool;    // the tool that hangs, on the runs with the first argument given
        QByteArray hangsOn;
        std::function<void(frmImport&)> cancel;
    };
    const auto button = [](frmImport& window) {
        mouseClick(window.windowHandle(),
                   window.btnCancel->mapTo(&window, window.btnCancel->rect().center()));
    };
    const Case cases[] = {
        {"unrar listing the book, the button", "rar4.cbr", "unrar", "l", button},
        {"unrar unpacking the book, Escape", "rar4.cbr", "unrar", "x",
         [](frmImport& window) { keyClick(window.windowHandle(), Qt::Key_Escape); }},
        {"pdfinfo counting its pages, the close box",
         nullptr,
         "pdfinfo",
         {},
         [](frmImport& window) { close(window.windowHandle()); }},
        {"the copy of the book, the button", nullptr, nullptr, {}, button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString root = folder(QString::fromLatin1(c.label).section(QLatin1Char(','), 0, 0));
        const QString book =
            QStringLiteral("1.") + (c.fixture ? QStringLiteral("cbr") : QStringLiteral("pdf"));
        if (c.fixture)
            copy(QLatin1String(c.fixture), root + QLatin1Char('/') + book);
        else
            writeNumberedPdf(root + QLatin1Char('/') + book, 1);
        copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/2.cbz"));
        copy(QStringLiteral("chapters.cbz"), root + QStringLiteral("/3.cbz"));
        std::optional<HangingTool> tool;
        if (c.tool)
            tool.emplace(QLatin1String(c.tool), c.hangsOn);
        // The copy of the book in progress, the one book here that is copied, holds until cancelled.
        // Only a hang reaches the bound: a copy no cancel stopped goes on after a minute, and the test
        // fails as hung.
        std::atomic<bool> copying = false;
        std::atomic<bool> copyHung = false;
        BookFileCopy::setBeforeEachChunk([&copying, &copyHung, held = !c.tool] {
            copying = true;
            const QDeadlineTimer hang(std::chrono::minutes(1));
            while (held && !copyHung && !WorkStops::stoppingIn(WorkFolder::pathFor(0))) {
                copyHung = hang.hasExpired();
                QThread::msleep(10);
            }
        });
        const LogCapture log("quarvel.catalogue");
        const qsizetype rowsBefore = rows().size();
        bool cancelled = false;
        const ImportRun run = import({root}, Platform::Linux, [&](frmImport& window) {
            const bool underWay = tool ? tool->runs().any() : copying.load();
            if (cancelled || !underWay)
                return;
            cancelled = true;
            c.cancel(window);
        });
        BookFileCopy::setBeforeEachChunk(nullptr);

        ASSERT_FALSE(copyHung) << "the copy was never stopped: hung";
        ASSERT_TRUE(cancelled) << "the wait never began";
        EXPECT_EQ(run.log.mid(1), lines({"Initializing: 3.cbz", "Successful import: 3.cbz",
                                         "Initializing: 2.cbz", "Successful import: 2.cbz"})
                                      << QStringLiteral("Initializing: ") + book
                                      << QStringLiteral("Cleaning up and closing...") + openErrorLine(book)
                                      << QString());
        EXPECT_TRUE(run.closed);
        QStringList names;
        for (const Row& row : rows().mid(rowsBefore))
            names << row.name;
        EXPECT_EQ(names, QStringList({"3", "2"}));
        EXPECT_EQ(log.messages
                      .filter(QRegularExpression(
                          QStringLiteral("^Loading .* was stopped as its work was cancelled$")))
                      .size(),
                  1)
            << log.messages.join('\n').toStdString();
        EXPECT_TRUE(log.messages.filter(QStringLiteral("cannot list")).isEmpty()) << "a further loader ran";
        if (!tool) {
            EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(0) + QLatin1Char('/') + book))
                << "a part copy stays";
            continue;
        }
        const QList<pid_t> runs = tool->runs().ids();
        ASSERT_EQ(runs.size(), 1) << "the tool hung once";
        EXPECT_TRUE(ToolRuns::ended(runs.first())) << "it still runs";
        EXPECT_FALSE(QFileInfo::exists(tool->endedFile())) << "the import waited for it";
    }
}

TEST_F(Import, HostileFileNamesImportOnceAndRunNothing)
{
    const QString root = folder(QStringLiteral("-x $(touch pwned); 'q\""));
    // Read from the archive (chapters.cbz), unpacked by the library or a tool (stored.cbz, rar5.cbr).
    const std::pair<QString, const char*> books[] = {
        {QStringLiteral("Bob's \"best\"; $(touch pwned) `touch pwned2`.cbz"), "stored.cbz"},
        {QStringLiteral("-o+ -d .. 50%_x.cbr"), "rar5.cbr"},
        {QStringLiteral("-x 50%_x.cbz"), "chapters.cbz"},
        {QStringLiteral("abc.cbz"), "chapters.cbz"},
        {QStringLiteral("a_c.cbz"), "chapters.cbz"}, // the wildcard of LIKE would take it for abc.cbz
        {QStringLiteral("<b>bold<i> & ünïcødé 漫画.cbz"), "stored.cbz"},
        {QString(246, QLatin1Char('x')) + QStringLiteral(".cbz"), "chapters.cbz"}, // 250 bytes
    };
    QStringList names;
    for (const auto& [name, source] : books) {
        copy(QString::fromLatin1(source), root + QLatin1Char('/') + name);
        names << name;
    }
    const ImportRun run = import({root});
    QStringList expectedPaths;
    for (const Row& row : rows())
        expectedPaths << row.path;
    EXPECT_EQ(rows().size(), names.size());
    for (const QString& name : names) {
        EXPECT_TRUE(expectedPaths.contains(root + QLatin1Char('/') + name)) << name.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("Successful import: ") + name)) << name.toStdString();
    }
    const ImportRun again = import({root});
    EXPECT_EQ(rows().size(), names.size()) << "each one is found as already there";
    EXPECT_EQ(again.log.filter(QStringLiteral("import:")), QStringList());
    for (const QString& where : {home(), root, dataFolder(), WorkFolder::tempFolder(), QDir::currentPath()})
        for (const char* trap : {"pwned", "pwned2"})
            EXPECT_FALSE(QFileInfo::exists(where + QLatin1Char('/') + QLatin1String(trap)))
                << where.toStdString();
}

TEST_F(Import, SevenZipStyleArchiveIsReadByTheLibraryInEverySection)
{
    for (Platform section : {Platform::Linux, Platform::Windows, Platform::MacOSX}) {
        QSqlQuery(TheDB()).exec(QStringLiteral("DELETE FROM Comics"));
        const ImportRun run = import({fixture(QStringLiteral("sevenzip.cbz"))}, section);
        EXPECT_EQ(run.log[2], QStringLiteral("Successful import: sevenzip.cbz")) << int(section);
        auto comic = std::make_shared<theComic>();
        comic->File = fixture(QStringLiteral("sevenzip.cbz"));
        comic = modComicHandler::LoadComicFile(comic, false, section);
        ASSERT_TRUE(comic);
        EXPECT_EQ(comic->Pages.size(), 3u) << int(section);
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
}

TEST_F(Import, WelcomeBookOnAFreshHome)
{
    TheDB().close();
    QDir(dataFolder()).removeRecursively();
    setWelcomeBook({}); // the one the build put beside the program
    ASSERT_TRUE(QFileInfo::exists(modDB::welcomeBook())) << modDB::welcomeBook().toStdString();
    InitDB();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].id, 1);
    EXPECT_EQ(rows()[0].name, QStringLiteral("Welcome"));
    EXPECT_EQ(cover(1).first, QByteArray("jpeg"));
    ASSERT_EQ(grid->PictureCount(), 1);
    EXPECT_EQ(grid->ThumbnailPictureAtIndex(0)->dbRowID, 1);
}

TEST_F(Import, AddBookDialogFilterAndCancel)
{
    FileDialogsGuard dialogs;
    modOpenSave::AddANewComic(Platform::MacOSX);
    modOpenSave::AddANewComic(Platform::Windows);
    EXPECT_EQ(dialogs.fileRequests,
              QStringList({"comics:cbr;cbz;zip;rar", "comics:cbr;cbz;zip;rar;txt;pdf"}));
    EXPECT_FALSE(frmImport::existing()) << "a cancelled dialog opens no window";

    dialogs.file = home() + QStringLiteral("/gone.cbz");
    modOpenSave::AddANewComic(Platform::Linux);
    EXPECT_FALSE(frmImport::existing());
    EXPECT_TRUE(rows().isEmpty());

    dialogs.file = home() + QStringLiteral("/BOOK.CBZ");
    copy(QStringLiteral("chapters.cbz"), dialogs.file);
    modOpenSave::AddANewComic(Platform::Linux);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].path, dialogs.file);
    EXPECT_EQ(dialogs.fileRequests.last(), QStringLiteral("comics:cbr;cbz;zip;rar;txt;pdf"));
}

TEST_F(Import, UnstartedImportTaskImportsThePendingBooks)
{
    frmImport* window = frmImport::instance();
    window->FilesToImport = {fixture(QStringLiteral("chapters.cbz")), fixture(QStringLiteral("rar4.cbr"))};
    threadImport task;
    task.Run(Platform::Linux);
    EXPECT_EQ(window->txtLog->toPlainText().split(QLatin1Char('\n')),
              lines({"Commencing Comic Import...", "Initializing: rar4.cbr", "Successful import: rar4.cbr",
                     "Initializing: chapters.cbz", "Successful import: chapters.cbz", ""}));
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(frmImport::existing(), window) << "the task leaves the window open";
    delete window;
}

namespace {

// A page like a photograph: soft colour fields with grain.
QImage photographicPage(QSize size, int seed)
{
    QImage page(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(24)) - 12;
            const auto channel = [&](double wave) {
                return std::clamp(int(128 + 100 * wave) + grain, 0, 255);
            };
            line[x] = qRgb(channel(std::sin(x / 170.0 + seed)), channel(std::cos(y / 230.0 - seed)),
                           channel(std::sin((x + y) / 310.0)));
        }
    }
    return page;
}

// The picture as a JPEG cover file holds it.
QImage throughJpeg(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return QImage::fromData(bytes, "JPEG");
}

} // namespace

TEST_F(Import, CoverReadFromTheArchiveIsTheUnpackedBooksCover)
{
    const QString made = folder(QStringLiteral("made"));
    const struct
    {
        const char* book;
        QSize page;
        const char* format;
    } pictures[] = {{"portrait.cbz", {1600, 2400}, "JPEG"},
                    {"landscape.cbz", {2400, 1600}, "JPEG"},
                    {"odd.cbz", {997, 1503}, "JPEG"},
                    {"small.cbz", {300, 260}, "PNG"}};
    QStringList books;
    for (const auto& p : pictures) {
        const QString pages = folder(QStringLiteral("pages-") + QLatin1String(p.book));
        const QString ext =
            QLatin1String(p.format) == QLatin1String("JPEG") ? QStringLiteral("jpg") : QStringLiteral("png");
        for (int n : {2, 1}) // stored out of order
            ASSERT_TRUE(photographicPage(p.page, n * 7 + p.page.width())
                            .save(pages + QStringLiteral("/%1.%2").arg(n).arg(ext), p.format, 85));
        const QString book = made + QLatin1Char('/') + QLatin1String(p.book);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("zip"), {"-qj", book, pages + "/2." + ext, pages + "/1." + ext}),
            0);
        books << book;
    }
    for (const char* name : {"chapters.cbz", "samenames.cbz", "badfirst.cbz", "sevenzip.cbz"})
        books << fixture(QLatin1String(name));

    for (const QString& book : books) {
        const std::string label = QFileInfo(book).fileName().toStdString();
        ASSERT_EQ(ZipFirstPage::read(book, 400).outcome, ZipFirstPage::Outcome::Picture) << label;
        const int before = int(rows().size());
        import({book});
        ASSERT_EQ(int(rows().size()), before + 1) << label;
        const Row row = rows().last();

        auto unpacked = std::make_shared<theComic>();
        unpacked->File = book;
        unpacked = modComicHandler::LoadComicFile(unpacked, true, Platform::Linux);
        ASSERT_TRUE(unpacked) << label;
        unpacked->AlphebatizePages();
        QImage first;
        for (const auto& page : unpacked->Pages) {
            if (!(first = page->TheImage()).isNull())
                break;
        }
        const QImage expected = throughJpeg(ScaleComicPage(first));
        const QImage stored(CoverFilePath(row.id), "JPEG");
        ASSERT_EQ(stored.size(), expected.size()) << label;
        const auto [largest, mean] = difference(stored, expected);
        EXPECT_LE(largest, 24) << label;
        EXPECT_LE(mean, 2.0) << label;
        EXPECT_EQ(row.name, QFileInfo(book).completeBaseName()) << label;
        EXPECT_EQ(row.path, book) << label;
        modComicHandler::CleanUpTempZero();
    }
}

// The import reads a ZIP book's first page straight from the archive, where a picture's reader
// may scale it as it reads it. A palette page keeps its colours all the same: its cover is the one
// of the same page in RGB.
TEST_F(Import, ACoverFromAPalettePageKeepsItsColours)
{
    const std::vector<PalettePictures::Case> cases = PalettePictures::cases();
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const PalettePictures::Case& c = cases[n];
        QList<QImage> covers;
        for (const QImage& page : {c.picture, c.picture.convertToFormat(QImage::Format_RGB32)}) {
            const QString pages = folder(QStringLiteral("pages-%1-%2").arg(n).arg(covers.size()));
            const QString file = pages + QStringLiteral("/01.png");
            ASSERT_TRUE(page.save(file, "PNG")) << c.label;
            ASSERT_EQ(QImageReader(file).imageFormat(), page.format()) << c.label;
            const QString book = pages + QStringLiteral(".cbz");
            ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", book, file}), 0) << c.label;
            import({book});
            ASSERT_EQ(rows().last().path, book) << c.label;
            covers << QImage(CoverFilePath(rows().last().id), "JPEG");
        }
        ASSERT_EQ(covers[0].size(), covers[1].size()) << c.label;
        const auto [largest, mean] = difference(covers[0], covers[1]);
        EXPECT_LE(largest, 24) << c.label;
        EXPECT_LE(mean, 2.0) << c.label;
    }
}

namespace {
// The child run of the killed-import test: the folder to import and the HOME to import it in.
const char* const kChildFolder = "QUARVEL_TEST_IMPORT_FOLDER";
const char* const kChildHome = "QUARVEL_TEST_IMPORT_HOME";

// Waits until the folder holds so many files while the child import still runs; says which, when the
// child ended before, or hung. Only a hang reaches the bound: it starts again with each new file, so
// a slow machine's import, however long it takes in all, never reaches it.
testing::AssertionResult waitForFiles(const QString& folder, qsizetype count, QProcess& child)
{
    QElapsedTimer sinceTheLast;
    sinceTheLast.start();
    qsizetype seen = 0;
    for (;;) {
        const qsizetype files = QDir(folder).entryList(QDir::Files).size();
        if (files >= count)
            return testing::AssertionSuccess();
        if (std::exchange(seen, files) < files)
            sinceTheLast.restart();
        if (child.waitForFinished(2))
            return testing::AssertionFailure()
                   << "the import ended before it was killed, with " << files << " of " << count << " covers";
        if (sinceTheLast.hasExpired(60000))
            return testing::AssertionFailure()
                   << "the import hung: no new cover in a minute, " << files << " of " << count << " made";
    }
}
} // namespace

// Runs only as the child of KilledImportLeavesNoRowWithoutItsCover, which kills it mid-import; the
// test run leaves it out (a suite named ...Child).
TEST(ImportChild, ImportsTheFolderItIsGiven)
{
    if (qEnvironmentVariableIsEmpty(kChildFolder))
        GTEST_SKIP() << "run by KilledImportLeavesNoRowWithoutItsCover";
    qputenv("HOME", qgetenv(kChildHome));
    modDB::InitDB();
    frmImport::importItems({qEnvironmentVariable(kChildFolder)}, Platform::Linux);
}

TEST_F(Import, KilledImportLeavesNoRowWithoutItsCover)
{
    const QString root = folder(QStringLiteral("many"));
    constexpr int kBooks = 12;
    for (int i = 1; i <= kBooks; ++i)
        copy(i % 2 ? QStringLiteral("chapters.cbz") : QStringLiteral("rar4.cbr"),
             root + QStringLiteral("/%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "cbz" : "cbr"));
    TheDB().close();
    const QString covers = dataFolder() + QStringLiteral("/Covers");
    // Each run is killed once it has stored a few more books, with more left to import; the next one
    // goes on from there.
    for (const int killAfter : {2, 4, 6}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildFolder), root);
        environment.insert(QLatin1String(kChildHome), home());
        child.setProcessEnvironment(environment);
        // Nothing here reads the child's output while it runs: it goes where the test's goes, so that
        // a child with much to log never waits for a full pipe.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ImportChild.ImportsTheFolderItIsGiven")});
        ASSERT_TRUE(child.waitForStarted());
        const testing::AssertionResult killedMidImport = waitForFiles(covers, killAfter, child);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        ASSERT_TRUE(killedMidImport) << killAfter;

        openNewLibrary();
        const QList<Row> stored = rows();
        EXPECT_GE(stored.size(), killAfter - 1) << killAfter;
        for (const Row& row : stored)
            EXPECT_FALSE(cover(row.id).first.isEmpty()) << "row " << row.id << " has no cover";
        TheDB().close();
    }
    openNewLibrary();
    import({root});
    QStringList paths;
    for (const Row& row : rows()) {
        paths << row.path;
        EXPECT_FALSE(cover(row.id).first.isEmpty()) << "row " << row.id << " has no cover";
    }
    EXPECT_EQ(paths.size(), kBooks);
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), kBooks) << "each book once";
}
