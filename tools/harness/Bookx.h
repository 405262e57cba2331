#pragma once

#include <QString>
#include <QStringList>

// What bookx does with a book, apart from the command line, so that tests can run it with the
// unpack held where they need it. The book is loaded as row kRow of the data folder in HOME.
class Bookx
{
public:
    static constexpr int kRow = 1;

    struct Output
    {
        int exitCode = 0;
        QStringList lines; // for standard output
        QString error;     // for standard error, when the exit code is not 0
    };

    // "pages": the book opened whole with the catalogue's loader for this build's platform section.
    // "read": the book loaded as a reader does (a ZIP book's first page first, the rest unpacked
    // behind it). Either way every page's file is then waited for in order as a reader waits for
    // it (a PDF page's file rendered by GhostScript), and the lines are the page files in the order
    // a reader shows them, relative to the work folder, each after its SHA-256 and two blanks when
    // sums are asked for. Exit code 1 and the reason when the book has no pages: what became of its
    // file or its work folder, when the load tells it.
    static Output run(const QString& command, const QString& book, bool sums);
};
