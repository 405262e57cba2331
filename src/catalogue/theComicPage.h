#pragma once

#include "Platform.h"

#include <QImage>
#include <QString>

class theComic;

// One page of a book: its picture file in the book's work folder and the picture, read from that
// file on first use. A PDF page's file is rendered by GhostScript the first time it is asked for.
class theComicPage
{
public:
    QString TheFile;
    QImage TheThumbnail;
    theComic* myComic = nullptr; // the book holding this page, which outlives it

    // The page's picture: the cached one, else read from TheFile once it is there (PageFile: a PDF
    // page rendered first). Null when there is no file or it is no readable picture; a later read
    // then tries again.
    QImage TheImage(Platform platform = kBuildPlatform);
    // Replaces the cached picture; a null one makes the next read open the file again.
    void setTheImage(const QImage& picture) { mTheImage = picture; }

private:
    QImage mTheImage;
};
