#pragma once

#include <QObject>
#include <QString>

// Work that goes on filling a book's work folder after its load has returned: the rest of the
// book's pages unpacked behind the first. The work folder keeps the one of each row
// (WorkFolder::filling): a reader waits on it for a page not on disk yet and hears from it when the
// book's pages change, and the last reader letting go of the folder stops it.
class BookFilling : public QObject
{
    Q_OBJECT
public:
    // Returns once the page file is on disk or never will be (the work met damage before it, or
    // stopped); true when it is there. On the user-interface thread the wait runs a local event
    // loop and holds no worker thread; the book's pages may change during it (pagesChanged), so the
    // file's name is taken by value, never as a reference into a page record.
    virtual bool waitForPage(QString file) = 0;
    // Asks the work to end at its next step and returns at once, on any thread: where nothing may
    // wait (a reader's close, the quit), what is written from then on is as little as may be.
    virtual void askToStop() = 0;
    // Ends the work; returns once it writes no more.
    virtual void stop() = 0;

signals:
    // The book's pages changed (pages not on disk yet were dropped, or pages were found that the
    // book did not list); raised on the user-interface thread once the book record has changed.
    void pagesChanged();
};
