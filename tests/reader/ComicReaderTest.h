#pragma once

#include "ReaderTestSupport.h"
#include "reader/TolPicView.h"
#include "reader/frmReader.h"

#include <QTimer>

// A reader test that opens comic reader windows.
class ComicReaderTest : public ReaderTest
{
protected:
    // A reader opened on the book as the library window opens one: book set, pages sorted, initme.
    static frmReader* open(const std::shared_ptr<theComic>& book)
    {
        auto* reader = new frmReader;
        reader->myComic = book;
        book->AlphebatizePages();
        reader->initme();
        // The tests run the start step and the page-cache timer themselves, so a slow run cannot
        // have them fire in between: in a wait of the test's own (a second book's loading), before
        // the stand-ins the test then puts in place.
        reader->Timer1->stop();
        reader->timePageCache->stop();
        return reader;
    }

    // A reader showing page n turned a quarter and zoomed in: what it prints, saves or hands to the
    // desktop must still be the page as its file holds it.
    static frmReader* openTurnedAndZoomed(const std::shared_ptr<theComic>& book, int n)
    {
        frmReader* reader = open(book);
        reader->Rotation = 90;
        reader->GoToPage(n);
        reader->picviewPage->setZoom(250);
        return reader;
    }

    static void storeBookmark(const std::shared_ptr<theComic>& book, int bookmark)
    {
        modDB::AddUpdateBookmark(book->dbRowID, bookmark);
    }
    static int bookmarkOf(const std::shared_ptr<theComic>& book)
    {
        return modDB::GetBookMarkForComicRowID(book->dbRowID);
    }
    // The width of the page in the view tells which page it is (numberedPages).
    static int shownPage(const frmReader& reader) { return reader.picviewPage->Picture().width() - 100; }
};
