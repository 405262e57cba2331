#include "app/DataFolderLock.h"

#include "Logging.h"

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
        qCWarning(lcApp) << "cannot write the lock file:" << std::strerror(errno);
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
    // Not inherited by the tools the program runs: a tool outliving a crashed run would hold the
    // lock for it. A link put in the lock file's place meanwhile is not followed.
    const int descriptor =
        ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (descriptor < 0) {
        m_detail = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        m_state = error == EWOULDBLOCK ? State::Running : State::Unavailable;
        m_detail =
            error == EWOULDBLOCK ? holderWords(descriptor) : QString::fromLocal8Bit(std::strerror(error));
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
    m_state = State::Taken;
    tellWhoHolds(descriptor);
}

DataFolderLock::~DataFolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
