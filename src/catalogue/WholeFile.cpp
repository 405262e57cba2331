#include "catalogue/WholeFile.h"

#include "catalogue/NativePath.h"
#include "catalogue/RegularFile.h"
#include "catalogue/TestHook.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

TestHook& whileCopying()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// Gives the open file the permissions of the regular file at the path, looked at without following
// a link. Nothing else there has any to give; a file that cannot take them stays readable by its
// owner alone, which loses no data.
void takePermissionsOf(const QString& path, QFileDevice& file)
{
    struct stat found = {};
    if (::lstat(QFile::encodeName(path).constData(), &found) == 0 && S_ISREG(found.st_mode))
        ::fchmod(file.handle(), found.st_mode & 07777);
}

// Writes into the open file through write and syncs it to the disk; empty when it is whole there,
// else why not.
QString writeSynced(QFileDevice& file, const Write& write)
{
    const QString failure = write(file);
    if (!failure.isEmpty())
        return failure;
    if (!file.flush())
        return file.errorString();
    return ::fsync(file.handle()) == 0 ? QString() : qt_error_string(errno);
}

// Writes what is left of in to out, a chunk at a time; empty when all of it was, else why not.
QString copyRest(QFile& in, QFileDevice& out)
{
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return chunk.isEmpty() ? in.errorString() : out.errorString();
    }
    return {};
}

} // namespace

QString commit(QSaveFile& file)
{
    if (!file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    return file.commit() ? QString() : file.errorString();
}

QString copy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    const QString failure = copyRest(in, out);
    if (!failure.isEmpty()) {
        out.cancelWriting();
        return failure;
    }
    return commit(out);
}

Written writeNew(const QString& nameTemplate, const Write& write)
{
    QTemporaryFile file(nameTemplate);
    file.setAutoRemove(false);
    if (!file.open())
        return {{}, file.errorString()};
    const QString failure = writeSynced(file, write);
    // Closed before it may go: a file whose last write failed is not removed while still open.
    file.close();
    if (!failure.isEmpty())
        file.remove();
    return {file.fileName(), failure};
}

QString renameOver(const QString& from, const QString& path)
{
    std::error_code ec;
    std::filesystem::rename(NativePath::fromQString(from), NativePath::fromQString(path), ec);
    return ec ? QString::fromStdString(ec.message()) : QString();
}

QString replace(const QString& path, const Write& write)
{
    const Written written = writeNew(path + QStringLiteral(".XXXXXX"), [&](QFileDevice& file) {
        takePermissionsOf(path, file);
        return write(file);
    });
    if (!written.failure.isEmpty())
        return written.failure;
    const QString failure = renameOver(written.file, path);
    if (!failure.isEmpty())
        QFile::remove(written.file);
    return failure;
}

QString replace(const QString& path, const QByteArray& bytes)
{
    return replace(path, [&](QFileDevice& file) {
        return file.write(bytes) == bytes.size() ? QString() : file.errorString();
    });
}

QString copyOver(const QString& source, const QString& target)
{
    QFile in;
    const RegularFile opened = RegularFile::open(in, source);
    if (!opened.opened())
        return opened.why();
    return replace(target, [&](QFileDevice& out) {
        whileCopying().run();
        return copyRest(in, out);
    });
}

void setWhileCopying(std::function<void()> call)
{
    whileCopying().set(std::move(call));
}

} // namespace WholeFile
