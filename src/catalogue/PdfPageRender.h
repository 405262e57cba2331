#pragma once

#include "Platform.h"

#include <QString>

// The pages of a PDF book are rendered by GhostScript into their page files the first time they
// are asked for: a page file "7.jpg" holds page 7.
class PdfPageRender
{
public:
    // One GhostScript run writing the page's file from the book file. A file the run left unfinished
    // is removed; a page that does not render leaves no file.
    static void render(const QString& bookFile, const QString& pageFile, Platform platform = kBuildPlatform);
};
