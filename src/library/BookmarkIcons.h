#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// The bookmarks list's cover icons by book row id. Each cover is read (as JPEG) and brought down to
// fit 22 x 22 once, then kept while its book is listed and its cover file stays as it was, so
// painting the list reads no file and decodes no picture.
class BookmarkIcons
{
public:
    // The book's cover brought down to fit 22 x 22; null when the book has no JPEG cover.
    QImage icon(int rowId);

    // Forgets the icons of the books that are no longer listed and of those whose cover file has
    // been written, removed or made since its icon was read. True when a listed book's icon went.
    bool forgetStale(const QList<int>& listedRowIds);

private:
    // What tells a cover file's versions apart: a cover is always rewritten whole, so a new
    // version has a new modification time or size (or the file appears or goes).
    struct Stamp
    {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
        static Stamp of(int rowId);
    };
    struct Entry
    {
        Stamp stamp;
        QImage icon;
    };

    QHash<int, Entry> m_icons;
};
