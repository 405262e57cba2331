/*
 * Tests the comic reader's save-page-as-image action. The fixture adds picture file types, a
 * temporary output folder and a file-dialog guard. The test sets the guard's saveFile to the name
 * it wants, and the guard records each save request. Each test opens a book, runs the action, then
 * reads the written file back by its bytes to check the format and the picture.
 */
#include "ComicReaderTest.h"
#include "FileDialogsGuard.h"

#include "reader/FileTypePicture.h"

#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>

namespace {

class SavePageTest : public ComicReaderTest
{
protected:
    void SetUp() override
    {
        ComicReaderTest::SetUp();
        FileTypePicture::_Initialize();
    }

    // The format the file's bytes are in (not its name), and the picture they hold.
    static std::pair<QByteArray, QImage> readBack(const QString& file)
    {
        QImageReader reader(file);
        // Deciding by content lets a JPEG written under a ".png" name still read back as "jpeg";
        // going by the name, the reader would take it for PNG.
        reader.setDecideFormatFromContent(true);
        const QByteArray format = reader.format();
        return {format, reader.read()};
    }

    QTemporaryDir out;
    FileDialogsGuard dialog;
};

} // namespace

TEST_F(SavePageTest, WritesTheShownPageAsJpegWhateverTheNameSays)
{
    QPointer<frmReader> reader =
        openTurnedAndZoomed(makeBook(QStringLiteral("Saved"), numberedPages(12)), 11);
    // A file already at the PNG name holds non-image bytes, so reading back JPEG shows the save
    // replaced it.
    QFile stale(out.filePath(QStringLiteral("page.png")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly) && stale.write("an older file") > 0);
    stale.close();
    // An existing PNG name, no suffix at all, and a name a shell would take apart.
    for (const char* name : {"page.png", "page", "-rf a b;$(touch x)|`y`\n.png"}) {
        dialog.saveFile = out.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(reader->_PageSavePageasImage_Action());
        const auto [format, picture] = readBack(dialog.saveFile);
        EXPECT_EQ(format, "jpeg") << name;
        // numberedPages makes page i (100 + i) wide, so page 11 is 111 x 150: the turn and zoom
        // from openTurnedAndZoomed do not reach the file.
        EXPECT_EQ(picture.size(), QSize(111, 150)) << name << ": upright, unzoomed, at its own size";
    }
    // The third name holds $(touch x); no file "x" means no shell ran that name.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("x"))));
    ASSERT_EQ(dialog.saveRequests.size(), 3);
    // Page 11 is the one the title calls 12.
    EXPECT_EQ(
        dialog.saveRequests.front(),
        QStringLiteral("Choose a file to save this page as.|Page11.jpg|Save Page as Image|image/jpeg;"));
    reader->close();
}

TEST_F(SavePageTest, CancelWritesNothingAndSeeThroughPartsComeOutWhite)
{
    QImage clear(40, 30, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPointer<frmReader> reader = open(makeBook(QStringLiteral("Clear"), {clear}));
    reader->GoToPage(0);
    // An empty saveFile stands for the user cancelling the dialog.
    dialog.saveFile.clear();
    EXPECT_TRUE(reader->_PageSavePageasImage_Action());
    EXPECT_TRUE(dialog.saveRequests.back().contains(QStringLiteral("|Page0.jpg|")));
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    dialog.saveFile = out.filePath(QStringLiteral("clear.jpg"));
    EXPECT_TRUE(reader->_PageSavePageasImage_Action());
    const QColor corner = readBack(dialog.saveFile).second.pixelColor(0, 0);
    // The page is fully transparent and JPEG has no alpha, so a corner lighter than 245 shows the
    // see-through parts came out white.
    EXPECT_GT(corner.lightness(), 245) << "not black";
    reader->close();
}
