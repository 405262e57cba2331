#pragma once

#include <QImage>
#include <QString>

// The program's fixed pictures, the toolbar icons and the logo, read from PNG files in the
// program's resource folder. Each accessor loads its file on first use, applies the picture's mask
// once at that load and keeps the result for the rest of the run; it returns a null picture while
// its file cannot be loaded, and tries the file again at the next call.
class PictureResources
{
public:
    // The resource folder: "Resources" in the parent of the executable's folder, unless a test has
    // chosen another.
    static QString resourceFolder();
    // Points the accessors at another folder and empties every cache, for tests.
    static void setResourceFolder(const QString& folder);

    static QImage AddComic();
    static QImage mAddComic();
    static QImage RemoveComic();
    static QImage mRemoveComic();
    static QImage AddCollection();
    static QImage mAddCollection();
    static QImage RemoveCollection();
    static QImage mRemoveCollection();
    static QImage ViewComic();
    static QImage mViewComic();
    static QImage Search();
    static QImage mSearch();
    static QImage Info();
    static QImage mInfo();
    static QImage PreviousPage();
    static QImage mPreviousPage();
    static QImage NextPage();
    static QImage mNextPage();
    static QImage Bookmark();
    static QImage mBookmark();
    static QImage ZoomOut();
    static QImage mZoomOut();
    static QImage ZoomIn();
    static QImage mZoomIn();
    static QImage ActualSize();
    static QImage mActualSize();
    static QImage ScaleFit();
    static QImage mScaleFit();
    static QImage ScaleWidth();
    static QImage mScaleWidth();
    static QImage ScaleTopBottom();
    static QImage mScaleTopBottom();
    static QImage FullScreen();
    static QImage mFullScreen();
    static QImage TolvaneComicFull();
    static QImage TolvaneComicFullM();

private:
    // The cached picture of that file, loaded (and masked by the mask accessor given) when the
    // cache is still empty.
    static QImage cached(const char* fileName, QImage (*maskAccessor)() = nullptr);
};
