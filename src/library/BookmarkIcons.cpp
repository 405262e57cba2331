/*
 * Caches each book's scaled cover by row id, together with a stamp of its cover file. icon fills
 * the cache on a miss, and forgetStale drops entries whose book left the list or whose file's
 * stamp changed.
 */
#include "library/BookmarkIcons.h"

#include "catalogue/Covers.h"
#include "catalogue/Pictures.h"

#include <QFileInfo>
#include <QSet>

namespace {
constexpr int kIconSize = 22;
} // namespace

BookmarkIcons::Stamp BookmarkIcons::Stamp::of(int rowId)
{
    const QFileInfo file(modDB::CoverFilePath(rowId));
    if (!file.exists())
        return {file.filePath(), {}, -1};
    return {file.filePath(), file.lastModified(), file.size()};
}

QImage BookmarkIcons::icon(int rowId)
{
    const auto kept = m_icons.constFind(rowId);
    if (kept != m_icons.constEnd())
        return kept->icon;
    // The stamp is taken first: a cover written while it is read is read again at the next check.
    const Stamp stamp = Stamp::of(rowId);
    const QImage icon = modDB::ScaleComicPageTo(modDB::getThumbPicForRowID(rowId), kIconSize);
    m_icons.insert(rowId, {stamp, icon});
    return icon;
}

bool BookmarkIcons::forgetStale(const QList<int>& listedRowIds)
{
    const QSet<int> listed(listedRowIds.cbegin(), listedRowIds.cend());
    bool listedIconWent = false;
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        const bool stillListed = listed.contains(it.key());
        if (stillListed && it->stamp == Stamp::of(it.key())) {
            ++it;
            continue;
        }
        // Only a listed book's icon going calls for a repaint; dropping an unlisted book's icon
        // changes nothing on screen.
        listedIconWent = listedIconWent || stillListed;
        it = m_icons.erase(it);
    }
    return listedIconWent;
}
