/*
 * Tests how a book's pages are ordered, how its type follows from its file name, and how a page's
 * picture is read, cached and, for PDF books, rendered by GhostScript. pageNames turns a book's
 * page list into names that can be compared, either bare file names or paths relative to a folder.
 * The GhostScript tests either run the real tool on a generated twelve-page PDF, or swap in a
 * RecordingRunner through ToolRunnerGuard so the exact command lines can be compared without
 * running anything.
 */
#include "CatalogueTestSupport.h"
#include "GhostScriptGuard.h"
#include "RecordingRunner.h"
#include "ToolRunnerGuard.h"

#include "catalogue/ToolRunner.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"

#include <QFileInfo>
#include <QImage>

namespace {
// Gives bare file names when base is empty, and otherwise paths relative to base, so pages in
// sub-folders stay apart, e.g. /w/7/sub/3.jpg with base /w/7 gives sub/3.jpg.
QStringList pageNames(const theComic& comic, const QString& base = {})
{
    QStringList names;
    for (const auto& page : comic.Pages)
        names << (base.isEmpty() ? QFileInfo(page->TheFile).fileName()
                                 : QDir(base).relativeFilePath(page->TheFile));
    return names;
}
} // namespace

TEST(AlphebatizePages, PageOrderStableForEqualNames)
{
    struct Case
    {
        QStringList added;
        QStringList sorted;
    };
    // Pages compare by file name alone, with runs of digits taken by value, so 2, 10, 1 sorts to
    // 1, 2, 10. 3.jpg and sub/3.jpg share a file name and keep the order they were added in, and
    // ch1/01 and ch2/01 both come before ch1/02 whatever their folder.
    const Case cases[] = {
        {{"2.jpg", "10.jpg", "1.jpg"}, {"1.jpg", "2.jpg", "10.jpg"}},
        {{"12.jpg", "3.jpg", "003.jpg", "sub/3.jpg"}, {"003.jpg", "3.jpg", "sub/3.jpg", "12.jpg"}},
        {{"ch1/01.jpg", "ch1/02.jpg", "ch2/01.jpg"}, {"ch1/01.jpg", "ch2/01.jpg", "ch1/02.jpg"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        theComic comic;
        for (const QString& file : c.added)
            comic.AddPageFromFile(QStringLiteral("/w/7/") + file);
        comic.AlphebatizePages();
        EXPECT_EQ(pageNames(comic, QStringLiteral("/w/7")), c.sorted) << c.added.join(',').toStdString();
        // Sorting must leave each page pointing back at the book that holds it.
        for (const auto& page : comic.Pages)
            EXPECT_EQ(page->myComic, &comic);
    }
}

TEST(SetBookType, ByTheLastFourCharacters)
{
    // Book.CBZ shows the ending is matched without regard to case, and scan.jpeg shows that only
    // the last four characters count.
    const std::pair<const char*, int> cases[] = {
        {"/b/Book.CBZ", BookTypeComic}, {"/b/x.rar", BookTypeComic}, {"/b/story.rtf", BookTypeText},
        {"/b/a.txt", BookTypeText},     {"/b/a.pdf", BookTypePDF},   {"/b/scan.jpeg", -1},
    };
    for (const auto& [file, type] : cases) {
        theComic comic;
        // Preset so that an ending naming no type shows up as this value left unchanged.
        comic.BookType = -1;
        comic.File = QString::fromUtf8(file);
        comic.SetBookType();
        EXPECT_EQ(comic.BookType, type) << file;
    }
}

TEST_F(CatalogueTest, PagePictureIsReadOnceAndAgainAfterClearing)
{
    theComic comic;
    const QString file = home() + QStringLiteral("/1.png");
    QImage(12, 9, QImage::Format_RGB32).save(file, "PNG");
    comic.AddPageFromFile(file);
    theComicPage& page = *comic.Pages[0];
    EXPECT_EQ(page.TheImage().size(), QSize(12, 9));
    QFile::remove(file);
    // The file is gone, so this picture can only come from what the first call kept.
    EXPECT_EQ(page.TheImage().size(), QSize(12, 9)) << "kept from the first read";
    page.setTheImage(QImage());
    EXPECT_TRUE(page.TheImage().isNull()) << "cleared, and the file is gone";

    // With the kept picture cleared, the next call reads the file again, and bytes that do not
    // decode still give a null picture.
    QFile junk(file);
    junk.open(QIODevice::WriteOnly);
    junk.write("\x00\x05\x16\x07 not a picture");
    junk.close();
    EXPECT_TRUE(page.TheImage().isNull());
}

TEST_F(CatalogueTest, PdfPageIsRenderedOnceByGhostScriptOnLinux)
{
    // A "%" in the page's path would be read by GhostScript as a page-number placeholder.
    const QString odd = home() + QStringLiteral("/100%d $(touch pwned) 'q'");
    QDir().mkpath(odd);
    // Pointing HOME at the odd folder puts the library, and so the rendered pages, under a path
    // with percent signs, quotes and shell syntax.
    qputenv("HOME", odd.toUtf8());
    openNewLibrary();
    const QString book = odd + QStringLiteral("/-50% \"off\"; $(touch pwned).pdf");
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("book12.pdf")), book));
    auto comic = std::make_shared<theComic>();
    comic->File = book;
    comic->dbRowID = 4;
    ASSERT_TRUE(modComicHandler::LoadComicFile(comic, false, Platform::Linux));
    ASSERT_EQ(comic->Pages.size(), 12u);
    theComicPage& third = *comic->Pages[2];
    // Loading lists all twelve pages without rendering any; a page's file appears only when its
    // picture is first asked for.
    EXPECT_FALSE(QFileInfo::exists(third.TheFile));
    const QImage picture = third.TheImage(Platform::Linux);
    EXPECT_FALSE(picture.isNull());
    // 200 points at 150 dots per inch is 200 × 150 / 72 ≈ 416.7, rounded to 417, and 300 × 150 /
    // 72 = 625.
    EXPECT_EQ(picture.size(), QSize(417, 625)) << "a 200 x 300 point page at 150 dots per inch";
    EXPECT_TRUE(QFileInfo::exists(third.TheFile));

    // Past the end of the book GhostScript exits 0 and writes nothing: no picture, no file.
    comic->AddPageFromFile(QFileInfo(third.TheFile).absolutePath() + QStringLiteral("/13.jpg"));
    EXPECT_TRUE(comic->Pages.back()->TheImage(Platform::Linux).isNull());
    EXPECT_FALSE(QFileInfo::exists(comic->Pages.back()->TheFile));
    EXPECT_EQ(QDir(QFileInfo(third.TheFile).absolutePath()).entryList(QDir::Files).size(), 2)
        << "the copy and page 3, nothing else";
    // No pwned file means the $(...) text in the folder and book names was never run by a shell.
    EXPECT_FALSE(QFileInfo::exists(odd + QStringLiteral("/pwned")));
}

TEST_F(CatalogueTest, PdfRenderCommandPerSection)
{
    RecordingRunner runner;
    const ToolRunnerGuard useRunner(runner);
    // Sets the GhostScript program used on Windows, while Linux uses plain gs, as the first
    // expected command shows.
    const GhostScriptGuard windowsGhostScript(true, QStringLiteral("C:/gs/gswin32c.exe"));
    theComic comic;
    comic.BookType = BookTypePDF;
    comic.File = QStringLiteral("/books/-50% off.pdf");
    comic.AddPageFromFile(home() + QStringLiteral("/100%/12.jpg"));

    comic.Pages[0]->TheImage(Platform::MacOSX);
    EXPECT_TRUE(runner.runs.isEmpty()) << "Mac OS X renders nothing";
    comic.Pages[0]->TheImage(Platform::Linux);
    comic.Pages[0]->TheImage(Platform::Windows);

    // The page number 12 comes from the page file name 12.jpg. The percent in the output path is
    // doubled, 100% becoming 100%%, so GhostScript does not read it as a page-number placeholder,
    // while the input book path keeps its single percent.
    const QStringList options = {"-dSAFER",
                                 "-dBATCH",
                                 "-dNOPAUSE",
                                 "-sDEVICE=jpeg",
                                 "-r150",
                                 "-dFirstPage=12",
                                 "-dLastPage=12",
                                 "-dTextAlphaBits=4",
                                 "-dGraphicsAlphaBits=4",
                                 "-dMaxStripSize=8192",
                                 "-sOutputFile=" + home() + "/100%%/12.jpg",
                                 "/books/-50% off.pdf"};
    // There are two runs, Linux then Windows, with identical options; only the program differs.
    ASSERT_EQ(runner.runs.size(), 2);
    EXPECT_EQ(runner.runs[0], QStringList{"gs"} + options);
    EXPECT_EQ(runner.runs[1], QStringList{"C:/gs/gswin32c.exe"} + options);
}
