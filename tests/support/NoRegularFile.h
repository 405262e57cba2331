#pragma once

#include "PipeFeeder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <optional>

// Something else than a regular file put at a file's path, as anyone who may rename in its folder
// can put it there: a pipe, whose open for reading waits for a writer (a PipeFeeder feeds it the
// bytes given, so an open that waits goes on and reads them instead of hanging the test), a folder,
// or a link to a device that never ends. It is removed again when this goes.
class NoRegularFile
{
public:
    enum class Kind
    {
        Pipe,
        Folder,
        LinkToADevice
    };
    static constexpr Kind kKinds[] = {Kind::Pipe, Kind::Folder, Kind::LinkToADevice};

    NoRegularFile(Kind kind, const QString& path, const QByteArray& pipeBytes) : m_path(path)
    {
        switch (kind) {
        case Kind::Pipe:
            m_pipe.emplace(path, pipeBytes);
            m_made = m_pipe->made();
            break;
        case Kind::Folder:
            m_made = QDir().mkdir(path);
            break;
        case Kind::LinkToADevice:
            m_made = QFile::link(QStringLiteral("/dev/zero"), path);
            break;
        }
    }
    ~NoRegularFile()
    {
        m_pipe.reset();
        if (!QDir().rmdir(m_path))
            QFile::remove(m_path);
    }
    NoRegularFile(const NoRegularFile&) = delete;
    NoRegularFile& operator=(const NoRegularFile&) = delete;

    bool made() const { return m_made; }

    static const char* nameOf(Kind kind)
    {
        switch (kind) {
        case Kind::Pipe:
            return "a pipe";
        case Kind::Folder:
            return "a folder";
        case Kind::LinkToADevice:
            break;
        }
        return "a link to a device";
    }

private:
    const QString m_path;
    std::optional<PipeFeeder> m_pipe;
    bool m_made = false;
};
