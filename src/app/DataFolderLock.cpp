#include "app/DataFolderLock.h"

#include "Logging.h"
#include "catalogue/OwnerOnly.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As much of a holder's words as the log needs; a lock file of any size is never read whole.
constexpr int kHolderWordsRead = 256;

// Clears the lock file's place of what the program may delete there without loss: a link (never
// its target) or an empty folder. False when something else that is no file stands there: a folder
// with things in it, a pipe, a device. A removal that fails for another reason (a read-only data
// folder) shows when the lock file is opened.
bool makeRoom(const char* name)
{
    struct stat there = {};
    if (::lstat(name, &there) != 0 || S_ISREG(there.st_mode))
        return true;
    if (S_ISLNK(there.st_mode)) {
        ::unlink(name);
        return true;
    }
    if (S_ISDIR(there.st_mode))
        return ::rmdir(name) == 0 || (errno != ENOTEMPTY && errno != EEXIST);
    return false;
}

// Errors by which the data folder shows it cannot hold the lock file: it is missing or no folder, or
// its file system is full.
bool cannotHoldTheFile(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ENOSPC || error == EDQUOT;
}

// Whether nothing at all stands at the path.
bool nothingAt(const char* name)
{
    struct stat there = {};
    return ::lstat(name, &there) != 0 && errno == ENOENT;
}

// What a lock file that would not open says: the data folder may not be written (its file system
// is read-only, or the user may not make the file there), or it cannot hold the file, or (a fault
// of its own) the lock file is there and the user may not open it.
DataFolderLock::State openingRefused(const char* name, int error)
{
    if (error == EROFS || ((error == EACCES || error == EPERM) && nothingAt(name)))
        return DataFolderLock::State::ReadOnly;
    if (cannotHoldTheFile(error))
        return DataFolderLock::State::Unavailable;
    return DataFolderLock::State::Unopenable;
}

// What a lock the kernel would not give says: another run holds it, or the file system offers no
// locks, or (a fault of its own) nothing of the data folder.
DataFolderLock::State lockRefused(int error)
{
    if (error == EWOULDBLOCK)
        return DataFolderLock::State::Running;
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS)
        return DataFolderLock::State::Unavailable;
    return DataFolderLock::State::Unopenable;
}

// The system's words for an error, for the log and the messages.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the lock file, made when missing, for the holder's words to be written into it. A file the
// user may not write is opened for reading, as the lock needs no more. -1 with errno set to the
// first refusal's when neither can be had: that says why, where the second one, finding no file to
// read, would only say that the file is missing.
int openLockFile(const char* name, bool& writable)
{
    // Not inherited by the tools the program runs: a tool outliving a crashed run would hold the
    // lock for it. A link put in the lock file's place meanwhile is not followed.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int descriptor = ::open(name, O_RDWR | O_CREAT | kFlags, OwnerOnly::kFileMode);
    writable = descriptor >= 0;
    if (descriptor >= 0 || (errno != EACCES && errno != EPERM))
        return descriptor;
    const int refusal = errno;
    descriptor = ::open(name, O_RDONLY | kFlags);
    if (descriptor < 0)
        errno = refusal;
    return descriptor;
}

// What the holder of the lock says of itself: its process id, program and host, one to a line.
QString holderWords(int descriptor)
{
    QByteArray words(kHolderWordsRead, Qt::Uninitialized);
    const ssize_t read = ::pread(descriptor, words.data(), words.size(), 0);
    words.truncate(read > 0 ? int(read) : 0);
    return QString::fromUtf8(words).simplified();
}

// Writes this run's words over whatever the file held. They only serve the log of a later start,
// as the lock is the descriptor's: a failure to write them is logged and the run goes on.
void tellWhoHolds(int descriptor)
{
    const QByteArray words = QByteArray::number(qint64(::getpid())) + '\n' +
                             QCoreApplication::applicationName().toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(descriptor, 0) != 0 ||
        ::pwrite(descriptor, words.constData(), size_t(words.size()), 0) != words.size())
        qCWarning(lcApp) << "cannot write the lock file:" << reason(errno);
}

} // namespace

DataFolderLock::DataFolderLock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!makeRoom(name.constData())) {
        m_state = State::Blocked;
        m_detail = QStringLiteral("not a lock file");
        return;
    }
    bool writable = false;
    const int descriptor = openLockFile(name.constData(), writable);
    if (descriptor < 0) {
        const int error = errno;
        m_state = openingRefused(name.constData(), error);
        m_detail = reason(error);
        return;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        m_state = lockRefused(error);
        m_detail = m_state == State::Running ? holderWords(descriptor) : reason(error);
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
    m_state = State::Taken;
    if (writable)
        tellWhoHolds(descriptor);
    else
        qCWarning(lcApp) << "the lock file is read-only: it keeps the words of the run that wrote it";
}

DataFolderLock::~DataFolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
