#pragma once

#include <QImage>
#include <QString>

// A cover file made ahead of its book's row: written whole to a temporary file of its own and
// synced to the disk, off the user-interface thread, then renamed into place as Covers/<row id> in
// one step once the row id is known. Until then it lies in Temp, which goes at every start and
// quit, so a run cut short leaves nothing behind.
class CoverFile
{
public:
    // Writes the picture in the format to a new temporary file; its path, or empty when it could
    // not be written whole. Safe to run on any thread.
    static QString prepare(const QImage& picture, const char* format);
    // Renames a prepared file over the row's cover file; false when it could not.
    static bool place(const QString& prepared, int rowId);
    // Removes a prepared file that is not placed.
    static void discard(const QString& prepared);
};
