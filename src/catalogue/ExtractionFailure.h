#pragma once

#include <QString>

// What the user is told when the program itself finds that a book cannot be extracted, in the
// words the ZIP library uses for a member it cannot extract.
namespace ExtractionFailure {

// "Extraction of "book.cbz" failed: " and why, the book named by its file's name alone.
QString message(const QString& bookFile, const QString& why);
// Shows the message on the user-interface thread: a book's rest may be unpacked from a worker,
// and a message box belongs to the thread its windows live on.
void tell(const QString& message);

} // namespace ExtractionFailure
