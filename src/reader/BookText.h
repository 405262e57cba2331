#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

// A text book's text as the text reader shows it. The field takes several times a book's size, and
// far more for each of its lines, on the window's thread (a slice at a time: SlicedText); so a book
// past either bound is not shown, as a large log or a dump named .txt would otherwise take all the
// memory and keep the window busy for minutes. Both bounds lie far above any real e-book, whose
// longest run to a few megabytes and a couple of hundred thousand lines; at them the program peaks
// near a third of a gigabyte (bench/reader/TextBench.cpp).
class BookText
{
public:
    static constexpr qint64 kMostBytes = 32 * 1024 * 1024;
    // Lines as the field breaks them into paragraphs: at a line feed, a carriage return or both
    // together, or a paragraph separator.
    static constexpr qsizetype kMostLines = 500 * 1000;

    // Begins reading a text file's characters on a worker of the text reader's own, which no book's
    // unpack can hold: UTF-8 when its bytes are valid UTF-8, Mac Roman otherwise. None (its reason
    // logged) when no regular file can be read at the path: a pipe, a folder or a device there is
    // neither waited on nor read. Read as far as the file's size says once it is open, and not at
    // all when that is past the bound, nor given when its lines are. Read and decoded a megabyte at
    // a time: once the future is cancelled (its reader closes) or the quit begins, the read ends at
    // the next slice, with none.
    static QFuture<std::optional<QString>> read(const QString& path);

    // Tests hold the worker before each slice of the file it reads. None by default; a worker still
    // running runs the call it took (TestHook).
    static void setBeforeEachSlice(std::function<void()> hold);

    // Blocks until no read runs: the quit, before what a read touches goes.
    static void waitForWorkers();
};
