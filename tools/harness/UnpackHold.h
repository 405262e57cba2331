#pragma once

#include <QTimer>

#include <future>

// A hold that a test puts in bookx's unpacking, so that its signal comes while bookx is at work at a
// point the test knows, and so that it sees how far the unpacking went on after the signal. Asked
// for with BOOKX_UNPACK_HOLD, the name of a file, it holds a ZIP book's unpacking where the
// catalogue lets tests hold it (before the whole-book load unpacks the book, and before each member
// that a read unpacks behind the first page), and a PDF book's before each page's render: there
// bookx adds a line to that file, then waits until its work has been stopped, or until the test
// lets it go on by removing the file (a signal that bookx leaves ignored stops nothing). Once let
// go, it holds the unpacking no more. Without either, bookx waits there for ever.
class UnpackHold
{
public:
    // Holds the unpacking from now on when BOOKX_UNPACK_HOLD names a file, which it makes at once;
    // else does nothing.
    UnpackHold();
    UnpackHold(const UnpackHold&) = delete;
    UnpackHold& operator=(const UnpackHold&) = delete;

private:
    QTimer m_watch;
    std::promise<void> m_letGo;
};
