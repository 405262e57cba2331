#pragma once

#include <QString>

// A text book's text as the text reader shows it.
class BookText
{
public:
    // A text file's characters: UTF-8 when its bytes are valid UTF-8, Mac Roman otherwise. Empty
    // (its reason logged) when no regular file can be read at the path: a pipe, a folder or a device
    // there is neither waited on nor read. Read as far as the file's size says.
    static QString read(const QString& path);
};
