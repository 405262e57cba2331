#pragma once

#include "HeldPatience.h"
#include "ReaderTestSupport.h"
#include "reader/PageJob.h"
#include "reader/TolPicView.h"
#include "reader/frmReader.h"

#include <QCoreApplication>
#include <QTimer>

// A reader test that opens comic reader windows. Its prints and saves wait for their whole work
// unless the test lets their patience run out, and none of that work outlives the test.
class ComicReaderTest : public ReaderTest
{
protected:
    void TearDown() override
    {
        // Work handed over runs on by itself: it ends, and its end reaches the window's thread (its
        // windows go), before the test's files and windows do.
        PageJob::waitForWorkers();
        QCoreApplication::sendPostedEvents();
        ReaderTest::TearDown();
    }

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

    HeldPatience patience;
};
