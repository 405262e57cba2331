#include "FileBytes.h"
#include "LibraryTestSupport.h"
#include "LogCapture.h"
#include "OrdinaryUserGuard.h"
#include "PipeFeeder.h"
#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"

#include "controls/TolDBCanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScrollBar>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Leaves a socket's file at the path, as a program listening there would.
bool bindSocketAt(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound;
}

QImage shownPixels(const TolThumbnailView& grid)
{
    return grid.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

using GridFill = LibraryTest;

TEST_F(GridFill, SearchTextIsMatchedAsTheViewSaysAndNeverBreaksTheStatement)
{
    const QList<int> books = {
        addBook(QStringLiteral("Bob's Adventures")),
        addBook(QStringLiteral("Quiet"), {.publisher = QStringLiteral("BOB'S PRESS")}),
        addBook(QStringLiteral("Half"), {.notes = QStringLiteral("50% off")}),
        addBook(QStringLiteral("Fifty"), {.notes = QStringLiteral("issue 50 of 100")}),
        addBook(QStringLiteral("Under_score")),
        addBook(QStringLiteral("Quote \"double\"")),
        addBook(QStringLiteral("lower case title"), {.publishDate = QStringLiteral("1999")}),
    };
    const int collection = addCollection(books);
    struct Case
    {
        QString search;
        QStringList allBooks;
        QStringList inCollection;
    };
    const QStringList every = {"Bob's Adventures", "Quiet",           "Half", "Fifty", "Under_score",
                               "Quote \"double\"", "lower case title"};
    const Case cases[] = {
        {"", every, every},
        {"Bob's", {"Bob's Adventures", "Quiet"}, {"Bob's Adventures", "Quiet"}},
        // In all books % and _ stay wildcards of the pattern; in a collection they are plain text.
        {"50%", {"Half", "Fifty"}, {"Half"}},
        {"_", every, {"Under_score"}},
        {"\"double\"", {"Quote \"double\""}, {"Quote \"double\""}},
        {"LOWER CASE", {"lower case title"}, {"lower case title"}},
        {"1999", {"lower case title"}, {}}, // the publishing date is searched in all books only
        {"'; DROP TABLE Comics; --", {}, {}},
    };
    for (const Case& c : cases) {
        modDB::theSearchString = c.search;
        window->LoadAllComicsToThumbView();
        EXPECT_EQ(shown(), c.allBooks) << "all books, search " << c.search.toStdString();
        EXPECT_EQ(window->lblResults->text(), QStringLiteral("%1 Results").arg(c.allBooks.size()));
        window->LoadComicsForCatToThumbView(collection);
        EXPECT_EQ(shown(), c.inCollection) << "collection, search " << c.search.toStdString();
        EXPECT_EQ(window->lblResults->text(), QStringLiteral("%1 Results").arg(c.inCollection.size()));
    }
    modDB::theSearchString.clear();
    window->LoadAllComicsToThumbView();
    EXPECT_EQ(shown(), every) << "the library is whole after every search";
}

// Letter case is ignored for every letter that has one, the search on each side folded as Unicode
// folds it, a character at a time (a letter beyond the 16-bit range is one character to _).
TEST_F(GridFill, SearchIgnoresTheCaseOfEveryLetterInBothViews)
{
    const QList<int> books = {
        addBook(QStringLiteral("Ünïcode Tale")),
        addBook(QStringLiteral("Unpadded Numbers")),
        addBook(QStringLiteral("ΟΔΥΣΣΕΥΣ")),
        addBook(QStringLiteral("Quiet"), {.publisher = QStringLiteral("Жар-птица")}),
        addBook(QStringLiteral("漫画 第1巻"), {.notes = QStringLiteral("ß")}),
        addBook(QStringLiteral("Old 𐐀 Deseret")),
    };
    const int collection = addCollection(books);
    struct Case
    {
        QString search;
        QStringList allBooks;
        QStringList inCollection;
    };
    const QStringList unicode = {"Ünïcode Tale"};
    const QStringList unpadded = {"Unpadded Numbers"};
    const QStringList greek = {"ΟΔΥΣΣΕΥΣ"};
    const QStringList deseret = {"Old 𐐀 Deseret"};
    const Case cases[] = {
        {"UNPADDED", unpadded, unpadded},
        {"unpadded numbers", unpadded, unpadded},
        {"ünï", unicode, unicode},
        {"ÜNÏCODE", unicode, unicode},
        {"σσ", greek, greek},
        {"Σ", greek, greek},
        {"ευς", greek, greek}, // the final sigma folds as the others do
        {"жАР", {"Quiet"}, {"Quiet"}},
        {"第1巻", {"漫画 第1巻"}, {"漫画 第1巻"}},
        {"ẞ", {"漫画 第1巻"}, {"漫画 第1巻"}},
        {"𐐨 deseret", deseret, deseret},
        // In all books % and _ stay wildcards of the pattern; in a collection they are plain text.
        {"ü%TALE", unicode, {}},
        {"_nï", unicode, {}},
        {"Ü_", unicode, {}},
        {"ü__code", unicode, {}},
        {"ü___code", {}, {}},
        {"D___D", deseret, {}},
        {"ΟΔΥΣΣΕΥΣΣ", {}, {}},
    };
    for (const Case& c : cases) {
        modDB::theSearchString = c.search;
        window->LoadAllComicsToThumbView();
        EXPECT_EQ(shown(), c.allBooks) << "all books, search " << c.search.toStdString();
        window->LoadComicsForCatToThumbView(collection);
        EXPECT_EQ(shown(), c.inCollection) << "collection, search " << c.search.toStdString();
    }
}

TEST_F(GridFill, ABookWithoutItsFileOrAReadableCoverIsLeftOutUntilItIsWhole)
{
    const int whole = addBook(QStringLiteral("Whole"));
    const int moved = addBook(QStringLiteral("Moved"));
    const int noCover = addBook(QStringLiteral("No cover"));
    const int textCover = addBook(QStringLiteral("Text cover"));
    const int emptyCover = addBook(QStringLiteral("Empty cover"));
    const int relative = addBook(QStringLiteral("Relative path"));
    const int jpegJunk = addBook(QStringLiteral("JPEG marker, then junk"));
    const int pipeCover = addBook(QStringLiteral("Pipe for a cover"));
    const int socketCover = addBook(QStringLiteral("Socket for a cover"));
    const int deviceCover = addBook(QStringLiteral("Device for a cover"));
    QFile::remove(modDB::CoverFilePath(noCover));
    QFile text(modDB::CoverFilePath(textCover));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write("this is no picture");
    text.close();
    QFile(modDB::CoverFilePath(emptyCover)).resize(0);
    // Starts as JPEG, but the JPEG reader cannot read its header.
    writeBytes(modDB::CoverFilePath(jpegJunk), QByteArrayLiteral("\xFF\xD8\xFF this is no picture"));
    // Only a regular file is a cover. The pipe hands whoever opens it a good cover: the book would
    // show had the fill read it, and a fill that waits for a writer to open it goes on.
    const QString pipePath = modDB::CoverFilePath(pipeCover);
    const QByteArray goodCover = bytesOf(pipePath);
    QFile::remove(pipePath);
    const PipeFeeder pipe(pipePath, goodCover);
    ASSERT_TRUE(pipe.made());
    QFile::remove(modDB::CoverFilePath(socketCover));
    ASSERT_TRUE(bindSocketAt(modDB::CoverFilePath(socketCover)));
    QFile::remove(modDB::CoverFilePath(deviceCover));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), modDB::CoverFilePath(deviceCover)));
    QSqlQuery q(modDB::TheDB());
    q.prepare(QStringLiteral("UPDATE Comics SET FullPath=? WHERE rowid=?"));
    q.addBindValue(QFileInfo(bookFile(relative)).fileName());
    q.addBindValue(relative);
    ASSERT_TRUE(q.exec());
    const QString movedPath = bookFile(moved);
    ASSERT_TRUE(QFile::rename(movedPath, movedPath + QStringLiteral(".away")));
    const int collection = addCollection({whole, moved, noCover, textCover, emptyCover, relative, jpegJunk,
                                          pipeCover, socketCover, deviceCover});

    window->LoadAllComicsToThumbView();
    EXPECT_EQ(shown(), QStringList{"Whole"});
    EXPECT_EQ(window->lblResults->text(), "1 Results");
    window->LoadComicsForCatToThumbView(collection);
    EXPECT_EQ(shown(), QStringList{"Whole"});

    ASSERT_TRUE(QFile::rename(movedPath + QStringLiteral(".away"), movedPath));
    window->LoadAllComicsToThumbView();
    EXPECT_EQ(shown(), QStringList({"Whole", "Moved"}));
    window->LoadComicsForCatToThumbView(collection);
    EXPECT_EQ(shown(), QStringList({"Whole", "Moved"}));
    EXPECT_EQ(window->lblResults->text(), "2 Results");

    // A JPEG cover cut short after its header still reads as a picture, its missing end grey; one
    // whose header holds a comment of many kilobytes reads as well.
    const QString cutShort = modDB::CoverFilePath(addBook(QStringLiteral("Cut short")));
    QFile(cutShort).resize(QFileInfo(cutShort).size() / 2);
    ASSERT_FALSE(Covers::read(cutShort).isNull());
    QImage commented = cover(5);
    commented.setText(QStringLiteral("Comment"), QString(20000, QLatin1Char('x')));
    addBook(QStringLiteral("Long header"), {}, commented, "JPEG");
    window->LoadAllComicsToThumbView();
    EXPECT_EQ(shown(), QStringList({"Whole", "Moved", "Cut short", "Long header"}));
}

// A cover that stands there but cannot be read (another user's run left it readable by that user
// alone) leaves its book out of the grid, and the log says which cover and why, at every door a
// cover is read by: the fill, the grid's later read, the bookmark's icon.
TEST_F(GridFill, ACoverThatCannotBeReadIsLoggedWithItsReason)
{
    const int whole = addBook(QStringLiteral("Whole"));
    const int unreadable = addBook(QStringLiteral("Unreadable cover"));
    ASSERT_TRUE(QFile::setPermissions(modDB::CoverFilePath(whole), QFileDevice::ReadOwner |
                                                                       QFileDevice::ReadGroup |
                                                                       QFileDevice::ReadOther));
    const QString coverFile = modDB::CoverFilePath(unreadable);
    ASSERT_TRUE(QFile::setPermissions(coverFile, {}));
    const LogCapture captured("quarvel.catalogue");
    {
        // The superuser reads any file: the run that meets this cover is an ordinary user's.
        const OrdinaryUserGuard ordinary(coverFile);
        window->LoadAllComicsToThumbView();
        EXPECT_TRUE(Covers::read(coverFile).isNull());
        EXPECT_TRUE(modDB::getThumbPicForRowID(unreadable).isNull());
    }
    EXPECT_EQ(shown(), QStringList{"Whole"});
    const QStringList said = captured.warnings.filter(coverFile);
    EXPECT_EQ(said.size(), 3) << captured.warnings.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : said)
        EXPECT_TRUE(line.contains(QLatin1String("Permission denied"))) << line.toStdString();
}

TEST_F(GridFill, ACoverIsRewrittenAsJpegOnlyWhenItIsNotJpegAlready)
{
    const QImage drawn = cover(3);
    const int png = addBook(QStringLiteral("Png"), {}, drawn, "PNG");
    const int jpeg = addBook(QStringLiteral("Jpeg"), {}, cover(4), "JPEG");
    const QByteArray jpegBefore = bytesOf(modDB::CoverFilePath(jpeg));
    const QDateTime jpegStamp = QFileInfo(modDB::CoverFilePath(jpeg)).lastModified();
    ASSERT_EQ(QImageReader::imageFormat(modDB::CoverFilePath(png)), "png");
    // A cover that is a link to a picture of the user's outside the data folder.
    const QString outside = home() + QStringLiteral("/outside.png");
    ASSERT_TRUE(cover(5).save(outside, "PNG"));
    const QByteArray outsideBefore = bytesOf(outside);
    const int linked = addBook(QStringLiteral("Linked"));
    QFile::remove(modDB::CoverFilePath(linked));
    ASSERT_TRUE(QFile::link(outside, modDB::CoverFilePath(linked)));

    window->LoadAllComicsToThumbView();

    EXPECT_EQ(shown(), QStringList({"Png", "Jpeg", "Linked"}));
    EXPECT_EQ(QImageReader::imageFormat(modDB::CoverFilePath(png)), "jpeg");
    EXPECT_EQ(bytesOf(outside), outsideBefore) << "nothing is written through the link";
    EXPECT_FALSE(QFileInfo(modDB::CoverFilePath(linked)).isSymLink()) << "the link itself is replaced";
    EXPECT_EQ(QImageReader::imageFormat(modDB::CoverFilePath(linked)), "jpeg");
    EXPECT_EQ(window->theThumbnailView->ThumbnailPictureAtIndex(0)->Picture(), drawn)
        << "the fill shows the picture as it read it, before the rewrite";
    EXPECT_EQ(bytesOf(modDB::CoverFilePath(jpeg)), jpegBefore);
    EXPECT_EQ(QFileInfo(modDB::CoverFilePath(jpeg)).lastModified(), jpegStamp);
    EXPECT_EQ(QDir(modDB::coversFolderPath()).entryList(QDir::Files), QStringList({"1", "2", "3"}))
        << "no temporary file is left beside the covers";

    const QByteArray converted = bytesOf(modDB::CoverFilePath(png));
    window->LoadAllComicsToThumbView();
    EXPECT_EQ(bytesOf(modDB::CoverFilePath(png)), converted) << "converted once, not at every fill";
}

TEST_F(GridFill, EveryFillForgetsTheDisplayedThumbnailAndCountsWhatItShows)
{
    const int book = addBook(QStringLiteral("Only"));
    const int empty = addCollection({});
    const int one = addCollection({book});

    window->DisplayedThumbID = 0;
    window->LoadComicsForCatToThumbView(empty);
    EXPECT_EQ(window->theThumbnailView->PictureCount(), 0);
    EXPECT_EQ(window->lblResults->text(), "0 Results");
    EXPECT_EQ(window->DisplayedThumbID, -1);

    window->DisplayedThumbID = 0;
    window->LoadAllComicsToThumbView();
    EXPECT_EQ(window->lblResults->text(), "1 Results");
    EXPECT_EQ(window->DisplayedThumbID, -1) << "index 0 may name another book now";

    window->LoadComicsForCatToThumbView(one);
    EXPECT_EQ(shown(), QStringList{"Only"});
}

// The grid after a fill that reads covers as they come into view shows the same pixels as a grid
// given every cover read whole at the fill, as the fill would do without reading ahead.
TEST_F(GridFill, TheViewAfterALazyFillIsTheViewOfAnEagerOne)
{
    struct Cover
    {
        QSize size;
        QImage::Format format;
        const char* fileFormat;
    };
    const Cover kinds[] = {{{120, 180}, QImage::Format_RGB32, "JPEG"},
                           {{300, 450}, QImage::Format_RGB32, "JPEG"},
                           {{260, 90}, QImage::Format_Grayscale8, "JPEG"},
                           {{150, 150}, QImage::Format_ARGB32, "PNG"},
                           {{420, 280}, QImage::Format_RGB32, "PNG"}};
    const int count = 90;
    for (int i = 0; i < count; ++i) {
        const Cover& kind = kinds[i % std::size(kinds)];
        QImage picture = cover(i, kind.size).convertToFormat(kind.format);
        if (kind.format == QImage::Format_ARGB32)
            picture.setPixelColor(5, 5, QColor(0, 0, 0, 0));
        addBook(QStringLiteral("Book number %1").arg(i), {}, picture, kind.fileFormat);
    }
    window->show();
    window->resize(window->size() + QSize(840, 450) - window->centralWidget()->size());
    QApplication::processEvents();

    const TolThumbnailView& look = *window->theThumbnailView;
    TolThumbnailView eager;
    eager.resize(look.size());
    eager.show();
    eager.Event_Open();
    eager.setDrawThumbShadow(look.DrawThumbShadow());
    eager.setBackGroundColor(look.BackGroundColor());
    eager.setTextColor(look.TextColor());
    eager.setSuspendDrawing(true);
    for (const modDB::ComicRow& row : modDB::ComicRows({}))
        eager.AddNewPictureWithDBInfo(QImageReader(modDB::CoverFilePath(row.rowId)).read(), row.name,
                                      row.rowId);
    eager.setSuspendDrawing(false);

    window->LoadAllComicsToThumbView();
    TolThumbnailView& lazy = *window->theThumbnailView;
    ASSERT_EQ(lazy.PictureCount(), count);
    const int max = lazy.scrollBar()->maximum();
    ASSERT_GT(max, 1000);
    for (const int value : {0, max / 3, max, 137, max / 2}) {
        lazy.scrollBar()->setValue(value);
        eager.scrollBar()->setValue(value);
        EXPECT_EQ(shownPixels(lazy), shownPixels(eager)) << "scrolled to " << value;
        QApplication::processEvents();
        lazy.prefetcher().waitForRequests();
    }
}
