#pragma once

#include <QFile>
#include <QString>

// Opens a file for reading only when it is a regular file; anything else at its path (a pipe, a
// socket, a device) is left alone. Nothing there is waited on: a pipe opened for reading would wait
// for a writer, and so may a device, so the open does not wait and the file's type is judged from
// what was opened.
class RegularFile
{
public:
    // Opens the file at the path into file in the mode given; false when it is no regular file or
    // cannot be opened.
    static bool open(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);
};
