/*
 * Loads the toolbar pictures from the resource folder once each and keeps them by file name. Each
 * picture accessor passes its mask accessor, so the mask is read and cached the first time its
 * picture is, and the picture is kept already masked. Changing the folder empties the cache, and a
 * picture that fails to load is never kept, so each call retries it.
 */
#include "controls/PictureResources.h"

#include "controls/PictureMask.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

namespace {

// The folder and the pictures live together so that changing the folder replaces both at once.
struct Caches
{
    QString folder; // empty: the folder beside the executable's
    QHash<QString, QImage> pictures;
};

Caches& caches()
{
    static Caches c;
    return c;
}

} // namespace

QString PictureResources::resourceFolder()
{
    if (!caches().folder.isEmpty())
        return caches().folder;
    // With the default folder, an executable in bin reads from a Resources folder beside bin;
    // absolutePath resolves the "..".
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).absolutePath();
}

void PictureResources::setResourceFolder(const QString& folder)
{
    // Emptying the cache as well stops pictures read from the old folder from being served; an
    // empty folder brings back the default.
    caches() = Caches{folder, {}};
}

QImage PictureResources::cached(const char* fileName, QImage (*maskAccessor)())
{
    const QString name = QLatin1String(fileName);
    // A name never cached gives a null image here; since nulls are never stored, a hit is always a
    // picture that was read.
    const QImage known = caches().pictures.value(name);
    if (!known.isNull())
        return known;
    const QDir folder(resourceFolder());
    // A missing folder caches nothing, so the pictures load once the folder exists.
    if (!folder.exists())
        return QImage();
    QImage picture(folder.filePath(name));
    if (picture.isNull())
        return picture; // nothing is kept, so the next call reads the file again
    // A missing mask leaves the picture unmasked rather than unusable.
    if (maskAccessor)
        picture = ::applyMask(picture, maskAccessor());
    // The masked picture is what is kept, so each picture is masked only once.
    caches().pictures.insert(name, picture);
    return picture;
}

// Each picture names its mask accessor; the mask accessors pass none, so a mask is never masked
// itself.
QImage PictureResources::AddComic()
{
    return cached("48_AddComic.png", &mAddComic);
}
QImage PictureResources::mAddComic()
{
    return cached("48_mAddComic.png");
}
QImage PictureResources::RemoveComic()
{
    return cached("48_RemoveComic.png", &mRemoveComic);
}
QImage PictureResources::mRemoveComic()
{
    return cached("48_mRemoveComic.png");
}
QImage PictureResources::AddCollection()
{
    return cached("48_AddCollection.png", &mAddCollection);
}
QImage PictureResources::mAddCollection()
{
    return cached("48_mAddCollection.png");
}
QImage PictureResources::RemoveCollection()
{
    return cached("48_RemoveCollection.png", &mRemoveCollection);
}
QImage PictureResources::mRemoveCollection()
{
    return cached("48_mRemoveCollection.png");
}
QImage PictureResources::ViewComic()
{
    return cached("48_ViewComic.png", &mViewComic);
}
QImage PictureResources::mViewComic()
{
    return cached("48_mViewComic.png");
}
QImage PictureResources::Search()
{
    return cached("48_Search.png", &mSearch);
}
QImage PictureResources::mSearch()
{
    return cached("48_mSearch.png");
}
QImage PictureResources::Info()
{
    return cached("48_Info.png", &mInfo);
}
QImage PictureResources::mInfo()
{
    return cached("48_mInfo.png");
}
QImage PictureResources::PreviousPage()
{
    return cached("48_PreviousPage.png", &mPreviousPage);
}
QImage PictureResources::mPreviousPage()
{
    return cached("48_mPreviousPage.png");
}
QImage PictureResources::NextPage()
{
    return cached("48_NextPage.png", &mNextPage);
}
QImage PictureResources::mNextPage()
{
    return cached("48_mNextPage.png");
}
// This pair's files carry no 48_ prefix; the names are used as they stand.
QImage PictureResources::Bookmark()
{
    return cached("Bookmark.png", &mBookmark);
}
QImage PictureResources::mBookmark()
{
    return cached("mBookmark.png");
}
QImage PictureResources::ZoomOut()
{
    return cached("48_ZoomOut.png", &mZoomOut);
}
QImage PictureResources::mZoomOut()
{
    return cached("48_mZoomOut.png");
}
QImage PictureResources::ZoomIn()
{
    return cached("48_ZoomIn.png", &mZoomIn);
}
QImage PictureResources::mZoomIn()
{
    return cached("48_mZoomIn.png");
}
QImage PictureResources::ActualSize()
{
    return cached("48_ActualSize.png", &mActualSize);
}
QImage PictureResources::mActualSize()
{
    return cached("48_mActualSize.png");
}
QImage PictureResources::ScaleFit()
{
    return cached("48_ScaleFit.png", &mScaleFit);
}
QImage PictureResources::mScaleFit()
{
    return cached("48_mScaleFit.png");
}
QImage PictureResources::ScaleWidth()
{
    return cached("48_ScaleWidth.png", &mScaleWidth);
}
QImage PictureResources::mScaleWidth()
{
    return cached("48_mScaleWidth.png");
}
QImage PictureResources::ScaleTopBottom()
{
    return cached("48_ScaleTopBottom.png", &mScaleTopBottom);
}
QImage PictureResources::mScaleTopBottom()
{
    return cached("48_mScaleTopBottom.png");
}
QImage PictureResources::FullScreen()
{
    return cached("48_FullScreen.png", &mFullScreen);
}
QImage PictureResources::mFullScreen()
{
    return cached("48_mFullScreen.png");
}
// This pair's mask accessor puts its M after the name rather than before it.
QImage PictureResources::TolvaneComicFull()
{
    return cached("TolvaneComicFull.png", &TolvaneComicFullM);
}
QImage PictureResources::TolvaneComicFullM()
{
    return cached("TolvaneComicFullM.png");
}
