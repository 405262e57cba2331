#include "catalogue/BookFileCopy.h"

#include "Logging.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/RegularFile.h"
#include "catalogue/TestHook.h"
#include "catalogue/WorkStops.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <sys/sendfile.h>

namespace {

TestHook& beforeEachCopyChunk()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// Sends so many bytes of one file from the offset on to the end of another. Why that failed (a call
// failed, or the file ended first), or empty.
QString sendChunk(int to, int from, off_t& offset, off_t length)
{
    while (length > 0) {
        const ssize_t sent = ::sendfile(to, from, &offset, static_cast<std::size_t>(length));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return qt_error_string(errno);
        if (sent == 0)
            return QStringLiteral("the file ended before its size");
        length -= sent;
    }
    return {};
}

using Kind = FolderOutcome::Kind;

// Copies in large chunks that the system moves itself (sendfile) rather than through a small
// buffer here: book files reach a hundred megabytes, and a chunk takes a moment, so the quit and a
// cancel of the work in the copy's folder stop the copy between two of them. The copy is a new
// file, never one through a link, and is removed again when it fails or stops.
FolderOutcome copyInChunks(QFile& book, const QString& to)
{
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly::kFilePermissions))
        return FolderOutcome(Kind::CopyFailed, copy.errorString());
    const QString folder = QFileInfo(to).path();
    const off_t size = book.size();
    for (off_t offset = 0; offset < size;) {
        beforeEachCopyChunk().run();
        if (const auto stopping = WorkStops::stoppingFor(folder); stopping != WorkStops::Stopping::No) {
            copy.remove();
            return FolderOutcome(Kind::Stopped, QStringLiteral("stopped ") + WorkStops::why(stopping));
        }
        const QString failure = sendChunk(copy.handle(), book.handle(), offset,
                                          std::min<off_t>(BookFileCopy::kChunkBytes, size - offset));
        if (!failure.isEmpty()) {
            copy.remove();
            return FolderOutcome(Kind::CopyFailed, failure);
        }
    }
    return FolderOutcome(Kind::Made);
}

// Logs that the book is refused, and why.
FolderOutcome refuse(const QString& bookFile, const QString& why)
{
    qCWarning(lcCatalogue).noquote() << "The book" << bookFile << "is refused:" << why;
    return FolderOutcome(Kind::Refused, why);
}

// Copies the book file as it was opened at its path; one that did not open, or cannot be copied,
// leaves no copy. A copy that was stopped is left to the load to tell of.
FolderOutcome copyFile(QFile& book, const RegularFile& opened, const QString& from, const QString& to)
{
    const FolderOutcome copied =
        opened.opened() ? copyInChunks(book, to) : FolderOutcome(Kind::BookNotOpened, opened.why());
    if (copied.kind() == Kind::CopyFailed || copied.kind() == Kind::BookNotOpened)
        qCWarning(lcCatalogue).noquote() << "Copying" << from << "to" << to << "failed:" << copied.reason();
    return copied;
}

} // namespace

FolderOutcome BookFileCopy::make(const QString& bookFile, const QString& copy,
                                 const std::optional<FileIdentity>& asLoadBegan)
{
    const auto before = FileIdentity::of(bookFile);
    QFile book;
    const RegularFile opened = RegularFile::open(book, bookFile, QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (opened.found() == RegularFile::Found::Other)
        return refuse(bookFile, opened.why());
    if (asLoadBegan && before != asLoadBegan)
        return refuse(bookFile, QStringLiteral("its file changed since its load began"));
    const FolderOutcome copied = copyFile(book, opened, bookFile, copy);
    if (copied.kind() != Kind::Made || FileIdentity::of(bookFile) == before)
        return copied;
    QFile::remove(copy);
    return refuse(bookFile, QStringLiteral("its file changed while it was copied"));
}

void BookFileCopy::setBeforeEachChunk(std::function<void()> hold)
{
    beforeEachCopyChunk().set(std::move(hold));
}
