#pragma once

#include <QObject>
#include <QPointer>

class frmPrinting;

// Print Book's progress window, kept by the user-interface thread while the sheets are printed on
// a worker: it shows the "Printing" window, takes the sheet counts from the worker, puts each on the
// window's bar on the user-interface thread, in order, and closes the window at the end. Every count
// reaches the bar before the window closes, whether the user-interface thread took it while it
// waited or the printing ended before the wait began; only the user's closing the window drops the
// counts after it.
class PrintProgress : public QObject
{
public:
    // Shows the window, its bar counting the sheets of a book of the pages given.
    explicit PrintProgress(int pages);

    // Called on the printing worker as each sheet is done, with the sheet's 0-based index.
    void sheetPrinted(int sheet);
    // Puts the counts not yet shown on the bar and closes the window, once the printing has ended.
    void finish();

private:
    void showSheet(int sheet);

    QPointer<frmPrinting> m_window;
};
