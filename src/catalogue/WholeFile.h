#pragma once

#include <QString>

#include <functional>

class QFileDevice;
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

// Writes into an open file; empty when all of it was written, else why not.
using Write = std::function<QString(QFileDevice& file)>;

// A new file written whole, or why it was not.
struct Written
{
    QString file;    // its path; where writing it failed, the path it had (removed), or empty
    QString failure; // empty when it is whole on the disk
};

// Writes a new file, named from the template as QTemporaryFile names one ("name.XXXXXX"), through
// write, and syncs it to the disk, so that no crash can leave a name on a file whose bytes never
// reached it. Made anew, it is never a link nor anything else already standing in the folder, and
// it is its owner's alone (0600) whatever the umask, as QTemporaryFile makes it. A file that could
// not be written whole is removed.
Written writeNew(const QString& nameTemplate, const Write& write);

// Renames the file over whatever stands at the path, a link included, which is replaced and never
// followed. Empty when done, else why not.
QString renameOver(const QString& from, const QString& path);

// Writes a new file beside the path through write, synced to the disk, and renames it over whatever
// stands at the path. A link there is replaced, never followed: a write by the path's name, and a
// QSaveFile too, goes where a link leads and rewrites a file elsewhere. The new file keeps the
// permissions of a regular file it replaces. Empty when it is in place, else why not; on failure
// nothing at the path has changed and no new file is left.
QString replace(const QString& path, const Write& write);
// The same, the new file holding the bytes.
QString replace(const QString& path, const QByteArray& bytes);
// The same, the new file a copy of the regular file at source. Nothing at source is waited on:
// anything else there (a pipe, a device) is not copied.
QString copyOver(const QString& source, const QString& target);
// Tests act as copyOver writes its new file, to put something at its target meanwhile. None by
// default; a worker still running runs the call it took (TestHook).
void setWhileCopying(std::function<void()> call);

} // namespace WholeFile
