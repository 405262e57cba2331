#pragma once

#include "catalogue/ComicPtr.h"

#include <QString>

#include <string>

// The page walk: what of a book's work folder becomes its pages.
namespace modComicHandler {

// Whether a file name names a page picture: its last four characters, lower-cased, are ".jpg",
// ".gif", ".png" or ".bmp".
bool isPageName(const std::string& name);

// The page walk: adds every .jpg, .gif, .png and .bmp regular file under the item as a page,
// folders in page order (PageOrder), depth first. A link is followed only to a target inside the book's work
// folder, a broken link is skipped, and a folder is never walked twice.
ComicPtr LoadComicLooperLinux(ComicPtr comic, bool importFlag, const QString& item);

} // namespace modComicHandler
