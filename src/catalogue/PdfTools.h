#pragma once

#include <QByteArray>
#include <QString>

struct ToolResult;

// The outside tools that read PDF books: pdfinfo for a book's page count, pdftotext for its text.
namespace modComicHandler {

// The number in which an outside tool (pdfinfo, GhostScript) tells a PDF book's page count, read
// with a cap: the book itself claims the count, and a hostile one can claim billions. The leading
// decimal digits of a text, capped; 0 when it starts with none.
int leadingNumber(const QString& text);

// Runs pdfinfo on a PDF file, which tells the book's page count among its other fields.
ToolResult runPdfInfo(const QString& pdf, const QString& workingFolder);
// The page count in pdfinfo's output, read from its own "Pages:" line only; 0 when there is none.
int pdfinfoPageCount(const QByteArray& output);

// Runs pdftotext on a PDF file, writing the text to the file named. Left to itself pdftotext only
// replaces a lower-case ".pdf", and "Book.PDF" would come out as "Book.PDF.txt".
ToolResult runPdfToText(const QString& pdf, const QString& textFile, const QString& workingFolder);

} // namespace modComicHandler
