#pragma once

#include <QImage>
#include <QString>

// The cover files: one per book, Covers/<row id> with no extension, kept as JPEG.
namespace modDB {

// The cover file of a row id: Covers/<row id>, no extension.
QString CoverFilePath(int rowId);
// The same in a covers folder looked up once (coversFolderPath), for callers that name the covers
// of many rows: no file-system call, nothing but the path built.
QString CoverFilePath(const QString& coversFolder, int rowId);
// The format covers are written in where no JPEG is asked for.
inline constexpr const char* kDefaultPictureFormat = "PNG";
// Writes a cover file whole or not at all: a new file in the covers folder renamed over whatever
// stands at the cover's name, a link included, never written through it. A run killed meanwhile
// leaves the new file, which the next start removes (Covers::removeUnfinishedWrites).
bool WriteCoverFile(int rowId, const QImage& picture, const char* format);
// WriteCoverFile saying why it failed: empty when the cover was written, else the reason.
QString coverWriteFailure(int rowId, const QImage& picture, const char* format);
// The book's cover picture read as JPEG; null when it is missing, no regular file or not a JPEG
// picture.
QImage getThumbPicForRowID(int rowId);

} // namespace modDB

// Making, reading and checking cover files.
//
// A cover file made ahead of its book's row is written whole to a temporary file of its own and
// synced to the disk, off the user-interface thread, then renamed into place as Covers/<row id> in
// one step once the row id is known. Until then it lies in Temp, which goes at every start and
// quit, so a run cut short leaves nothing behind.
//
// A grid fill of a large library must not read every cover: a JPEG cover is taken on the evidence
// of its header, no pixel of it decoded, and read when the grid comes near it; any other cover is
// read whole at once and written back as JPEG, as every cover the grid shows is kept.
class Covers
{
public:
    // Writes the picture in the format to a new temporary file; its path, or empty when it could
    // not be written whole. Safe to run on any thread.
    static QString prepare(const QImage& picture, const char* format);
    // Renames a prepared file over the row's cover file; false when it could not.
    static bool place(const QString& prepared, int rowId);
    // Removes a prepared file that is not placed.
    static void discard(const QString& prepared);
    // Removes the new files of cover writes cut short (a run killed while it wrote a cover) from
    // the covers folder, the covers themselves and anything else there left alone. Only for a run
    // that holds the data folder: another run may be writing a cover meanwhile.
    static void removeUnfinishedWrites();

    // Whether the row's cover file is there, a regular file, and a picture; a pipe, a socket or a
    // device there is no cover, and is never waited on. A cover that starts as JPEG is one when the
    // JPEG reader reads its header; any other is read whole into picture and, when it read,
    // rewritten as JPEG. Safe on any thread.
    static bool isPicture(int rowId, const QString& coverFile, QImage& picture);

    // Reads a cover file with the reader that recognises any picture format, and when that reads
    // nothing, with the JPEG reader. Null when neither reads it or it is no regular file. Safe on
    // any thread.
    static QImage read(const QString& coverFile);
};
