#pragma once

#include <QString>

// The number in which an outside tool (pdfinfo, GhostScript) tells a PDF book's page count, read
// with a cap: the book itself claims the count, and a hostile one can claim billions.
namespace modComicHandler {

// The leading decimal digits of a text, capped; 0 when it starts with none.
int leadingNumber(const QString& text);

} // namespace modComicHandler
