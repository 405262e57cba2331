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

// Writes the bytes to a new file beside the path, synced to the disk, and renames it over whatever
// stands at the path. A link there is replaced, never followed: a write by the path's name, and a
// QSaveFile too, goes where a link leads and rewrites a file elsewhere. The new file keeps the
// permissions of a regular file it replaces. Empty when it is in place, else why not; on failure
// nothing at the path has changed and no new file is left.
QString replace(const QString& path, const QByteArray& bytes);

} // namespace WholeFile
