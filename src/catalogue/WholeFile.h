#pragma once

#include <QString>

class QSaveFile;

// Files written whole or not at all: the old file stays in place until the new one is complete.
namespace WholeFile {

// Puts a written QSaveFile in place. Commit alone misses a final buffered write that fails (a full
// disk) and renames the shortened file over the old one, so the buffer is flushed and checked
// first. Empty when the file is in place, else why not; on failure the old file is untouched.
QString commit(QSaveFile& file);

// Copies source to target through a temporary file beside it. Empty when the copy is in place,
// else why not.
QString copy(const QString& source, const QString& target);

} // namespace WholeFile
