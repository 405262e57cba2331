/*
 * Returns the page's cached picture, or has PageFile::await prepare the file when the page has a
 * book, then reads it, keeping only a successful read.
 */
#include "catalogue/theComicPage.h"

#include "catalogue/PageFile.h"
#include "catalogue/theComic.h"

#include <QFileInfo>
#include <QImageReader>

QImage theComicPage::TheImage(Platform platform)
{
    if (!mTheImage.isNull())
        return mTheImage;
    if (myComic)
        PageFile::await(*myComic, TheFile, platform);
    if (QFileInfo::exists(TheFile)) {
        QImageReader reader(TheFile);
        mTheImage = reader.read();
    }
    return mTheImage;
}
