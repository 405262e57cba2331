#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe in a file's place with a writer waiting at it: whoever opens the pipe for reading is
// given the bytes and then the pipe's end, as often as it opens it, until this goes (while a reader
// keeps it open, the writer comes back to it again and again). Code that opens the pipe in a way
// that waits for a writer therefore goes on instead of hanging the test, and what it made of the
// bytes shows. The pipe is left where it is.
class PipeFeeder
{
public:
    PipeFeeder(const QString& path, const QByteArray& bytes) : m_bytes(bytes)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0666) != 0)
            return;
        // The pipe is held by a handle of its own and reopened through it, so the writer is let go
        // even when the pipe's name has been removed meanwhile.
        m_pipe = ::open(name.constData(), O_PATH | O_CLOEXEC);
        if (m_pipe >= 0)
            m_writer = std::thread([this] { feed(); });
    }
    ~PipeFeeder()
    {
        if (m_pipe < 0)
            return;
        m_stopping = true;
        // A reader of our own lets the writer's open return, whether it waits there or comes to it.
        const int reader = reopen(O_RDONLY | O_NONBLOCK);
        m_writer.join();
        ::close(reader);
        ::close(m_pipe);
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    // Whether the pipe was made.
    bool made() const { return m_pipe >= 0; }
    // Whether the pipe was ever opened for reading, in whatever way, waiting or not.
    bool opened() const { return m_opened; }

private:
    int reopen(int flags) const
    {
        return ::open(("/proc/self/fd/" + QByteArray::number(m_pipe)).constData(), flags | O_CLOEXEC);
    }

    void feed()
    {
        // A reader that closes before the bytes are written fails the write, not the test run.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        while (true) {
            const int writer = reopen(O_WRONLY); // waits for a reader
            if (writer < 0)
                return;
            if (!m_stopping) {
                m_opened = true;
                // A reader gone before the bytes fails the write; the next one is fed all the same. A
                // reader that keeps the pipe open without reading lets the writer fill it: the write
                // then fails at once rather than wait for a read that may never come.
                ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) | O_NONBLOCK);
                [[maybe_unused]] const ssize_t written =
                    ::write(writer, m_bytes.constData(), size_t(m_bytes.size()));
            }
            ::close(writer);
            if (m_stopping)
                return;
        }
    }

    const QByteArray m_bytes;
    int m_pipe = -1;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_opened = false;
    std::thread m_writer;
};
