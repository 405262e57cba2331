#pragma once

#include <QFile>
#include <QString>

// Opens a file for reading only when it is a regular file; anything else at its path (a pipe, a
// socket, a device, a folder) is left alone. Nothing there is waited on: a pipe opened for reading
// would wait for a writer, and so may a device, so the open does not wait, and the file's type is
// judged from what was opened, never from a look at the path before the open, by which time
// something else may have taken the file's place.
class RegularFile
{
public:
    // Whether a link at the path is taken to what it leads to, or counts as no regular file itself.
    enum class Links
    {
        Followed,
        Refused,
    };
    // What the open found at the path.
    enum class Found
    {
        Regular,   // opened
        Nothing,   // nothing stands there
        Other,     // something that is no regular file
        Link,      // a link, where links are refused
        Unreadable // something that could not be opened, for the reason given
    };

    // Opens the file at the path into file in the mode given when it is a regular file.
    static RegularFile open(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                            Links links = Links::Followed);

    bool opened() const { return m_found == Found::Regular; }
    Found found() const { return m_found; }
    // Why what stands there could not be opened, in the system's words; empty unless Unreadable.
    const QString& reason() const { return m_reason; }
    // Why nothing was opened, for a log line or a message: "not a regular file" for what stands there
    // but is none, else the system's words; empty when the file was opened.
    QString why() const;

private:
    explicit RegularFile(Found found, const QString& reason = {}) : m_found(found), m_reason(reason) {}

    Found m_found;
    QString m_reason;
};
