#pragma once

#include <QString>

class QSqlDatabase;

// The library's LIKE, which ignores letter case for every letter that has one. The engine's own
// folds only the 26 ASCII letters, so "ünï" missed "Ünïcode". Both sides are folded as Unicode
// folds case, a character (code point) at a time, the way QString's case-insensitive search
// compares, and matched a character at a time: % stands for any run of characters, _ for one, a
// character given as ESCAPE makes the next one plain. Everything else is the engine's: NULL on
// any side gives NULL, and a pattern longer than the connection's limit or an ESCAPE that is not
// one character fails the statement.
namespace CaseFoldedLike {

// Puts this LIKE in place of the engine's on an open connection, with and without ESCAPE; it
// lasts as long as the connection. Empty when it is in place, else why not.
QString installOn(const QSqlDatabase& db);

} // namespace CaseFoldedLike
