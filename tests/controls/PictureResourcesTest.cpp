/*
 * Tests PictureResources' loading of the pictures drawn at build time: each is masked at its size,
 * kept once loaded, and still loads when its mask is missing. Each test points the resource folder
 * somewhere through a ResourceFolderGuard. The fixture's tests use a fresh temporary folder that
 * holds only the files they copy in. A missing picture gives a null image each time until its file
 * exists. No folder gives null pictures and masks, and an empty folder name gives the default
 * folder.
 */
#include "controls/PictureResources.h"

#include "ResourceFolderGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QUARVEL_BINARY_DIR is a string macro pasted before "/Resources" at compile time.
const QString kBuiltResources = QStringLiteral(QUARVEL_BINARY_DIR "/Resources");

// The resource folder of each test is a copy of some of the pictures drawn at build time.
class PictureResourcesTest : public ::testing::Test
{
protected:
    void copy(const QString& name) const
    {
        ASSERT_TRUE(QFile::copy(QDir(kBuiltResources).filePath(name), QDir(folder.path()).filePath(name)))
            << name.toStdString();
    }

    QTemporaryDir folder;
    // Declared after folder, so the guard is built once the temporary folder exists and is
    // destroyed before the folder is removed.
    ResourceFolderGuard resources{folder.path()};
};

} // namespace

TEST(PictureResources, EveryBuiltPictureLoadsMaskedAtItsSize)
{
    const ResourceFolderGuard resources(kBuiltResources);
    struct Case
    {
        const char* name;
        QImage (*shown)();
        QImage (*mask)();
    };
    using P = PictureResources;
    const Case cases[] = {
        {"AddComic", P::AddComic, P::mAddComic},
        {"RemoveComic", P::RemoveComic, P::mRemoveComic},
        {"AddCollection", P::AddCollection, P::mAddCollection},
        {"RemoveCollection", P::RemoveCollection, P::mRemoveCollection},
        {"ViewComic", P::ViewComic, P::mViewComic},
        {"Search", P::Search, P::mSearch},
        {"Info", P::Info, P::mInfo},
        {"PreviousPage", P::PreviousPage, P::mPreviousPage},
        {"NextPage", P::NextPage, P::mNextPage},
        {"Bookmark", P::Bookmark, P::mBookmark},
        {"ZoomOut", P::ZoomOut, P::mZoomOut},
        {"ZoomIn", P::ZoomIn, P::mZoomIn},
        {"ActualSize", P::ActualSize, P::mActualSize},
        {"ScaleFit", P::ScaleFit, P::mScaleFit},
        {"ScaleWidth", P::ScaleWidth, P::mScaleWidth},
        {"ScaleTopBottom", P::ScaleTopBottom, P::mScaleTopBottom},
        {"FullScreen", P::FullScreen, P::mFullScreen},
        {"TolvaneComicFull", P::TolvaneComicFull, P::TolvaneComicFullM},
    };
    for (const Case& c : cases) {
        const QImage shown = c.shown();
        const QImage mask = c.mask();
        // The logo is 257 x 263 and every other picture 48 x 48.
        const QSize size =
            QLatin1String(c.name) == QLatin1String("TolvaneComicFull") ? QSize(257, 263) : QSize(48, 48);
        ASSERT_EQ(shown.size(), size) << c.name;
        EXPECT_EQ(mask.size(), size) << c.name;
        // Every picture has both a transparent surround and an opaque drawing.
        int transparent = 0, opaque = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = qAlpha(shown.pixel(x, y));
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        }
        EXPECT_GT(transparent, 0) << c.name;
        // For a 48 x 48 picture, 2304 / 5 = 460, so at least 461 pixels must be fully opaque.
        EXPECT_GT(opaque, size.width() * size.height() / 5) << c.name;
    }
}

TEST_F(PictureResourcesTest, ALoadedPictureIsKeptAndTheFileNotReadAgain)
{
    copy("48_NextPage.png");
    copy("48_mNextPage.png");
    const QImage first = PictureResources::NextPage();
    ASSERT_FALSE(first.isNull());
    QFile::remove(QDir(folder.path()).filePath("48_NextPage.png"));
    // An equal cacheKey means the same image data comes back even though its file is gone.
    EXPECT_EQ(PictureResources::NextPage().cacheKey(), first.cacheKey());
}

TEST_F(PictureResourcesTest, AMissingPictureIsNothingUntilItsFileAppears)
{
    copy("48_mSearch.png");
    EXPECT_TRUE(PictureResources::Search().isNull());
    // Asked twice while the file is missing: both are null, and the later load below shows that
    // the failed result is not kept.
    EXPECT_TRUE(PictureResources::Search().isNull());
    copy("48_Search.png");
    const QImage search = PictureResources::Search();
    ASSERT_FALSE(search.isNull());
    // The mask file was already in place, so the bottom-left corner is expected to be transparent
    // on this first successful load.
    EXPECT_EQ(qAlpha(search.pixel(0, 47)), 0) << "masked at its load";
}

TEST_F(PictureResourcesTest, AMissingMaskLeavesThePictureUnmasked)
{
    copy("TolvaneComicFull.png");
    const QImage logo = PictureResources::TolvaneComicFull();
    ASSERT_EQ(logo.size(), QSize(257, 263));
    // Without the mask file the corner stays fully opaque.
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 255);
}

TEST(PictureResources, NoResourceFolderGivesNothing)
{
    const ResourceFolderGuard resources(QStringLiteral("/nonexistent/Resources"));
    EXPECT_TRUE(PictureResources::Info().isNull());
    EXPECT_TRUE(PictureResources::mInfo().isNull());
}

TEST(PictureResources, DefaultFolderIsResourcesBesideTheExecutablesFolder)
{
    // An empty folder name selects the default folder, compared as an absolute path.
    PictureResources::setResourceFolder(QString());
    EXPECT_EQ(PictureResources::resourceFolder(), QDir(QUARVEL_BINARY_DIR "/Resources").absolutePath());
}
