#pragma once

#include <memory>

class theComic;

// Prints a book's pages as their files hold them (unrotated, unzoomed), one page to a sheet, in
// the sheet's top-left corner, each scaled so that neither side exceeds the sheet's height; the
// sheet's width is not consulted, so a wide page is cut off at the right. The sheet is counted in
// points, 72 to the inch. A page of a book whose picture cannot be read leaves its sheet empty; a
// single page that cannot be read prints nothing.
//
// The pages are read, scaled and drawn on a worker one at a time, each let go once drawn, so a book
// of any length prints in the memory of one page; the caller waits as PageJob waits: once it has
// waited its while it goes on, and printing ends by itself once the pages come, or stops where the
// work is cancelled, the sheets printed before kept as a whole file. The printer dialog comes
// first: when the user cancels it, nothing is printed.
namespace PagePrinter {

// Print Book: every page, the "Printing" window counting them.
void PrintBook(std::shared_ptr<theComic> book);
// Print Page: the page at a 0-based index, without a progress window. An index outside the book
// prints nothing.
void PrintPage(std::shared_ptr<theComic> book, int index);

} // namespace PagePrinter
