#pragma once

#include "Platform.h"

#include <QString>

// The pages of a PDF book are rendered by GhostScript into their page files the first time they
// are asked for: a page file "7.jpg" holds page 7. One render of a page file runs at a time, on a
// worker, and everyone who asks for the page meanwhile (another reader of the book, printing, a
// decode ahead, the same reader again from a timer) waits for that render and reads its file.
class PdfPageRender
{
public:
    // Makes sure the page's file is there, rendering it from the book file when it is not, and
    // says whether it is. A caller on the window's thread waits in a local event loop, as
    // BackgroundWork waits: never blocked on a render that a caller further up the same thread
    // started, which could then never end.
    static bool ensure(const QString& bookFile, const QString& pageFile, Platform platform = kBuildPlatform);

private:
    // One GhostScript run writing the page's file from the book file. A file the run left unfinished
    // is removed; a page that does not render leaves no file.
    static void render(const QString& bookFile, const QString& pageFile, Platform platform);
};
