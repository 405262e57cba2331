#include "identity/WayWalk.h"

#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

const QByteArray kRoot = QByteArrayLiteral("/");

// What stands at the name, a link judged by itself; none where nothing does.
std::optional<struct stat> entryAt(const QByteArray& name)
{
    struct stat entry = {};
    if (::lstat(name.constData(), &entry) != 0)
        return std::nullopt;
    return entry;
}

// What the link at the name gives, as written; none where it is no link (any more).
std::optional<QByteArray> linkText(const QByteArray& name)
{
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t size = ::readlink(name.constData(), text.data(), text.size());
    if (size <= 0 || size_t(size) >= text.size())
        return std::nullopt;
    return QByteArray(text.data(), size);
}

QByteArrayList namesIn(const QByteArray& way)
{
    QByteArrayList names;
    for (const QByteArray& name : way.split('/'))
        if (!name.isEmpty())
            names << name;
    return names;
}

QByteArray nameIn(const QByteArray& folder, const QByteArray& name)
{
    return folder == kRoot ? kRoot + name : folder + '/' + name;
}

// The folder that holds the folder: the walk's folders are reached through no link, so this is the
// folder `..` leads to.
QByteArray folderAbove(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? kRoot : folder.left(slash);
}

// The folder a relative way starts from; none where the system cannot name it.
std::optional<QByteArray> currentFolder()
{
    std::vector<char> room(PATH_MAX + 1);
    if (!::getcwd(room.data(), room.size()))
        return std::nullopt;
    return QByteArray(room.data());
}

} // namespace

WayWalk::WayWalk(const QByteArray& way, Steps& steps)
{
    if (way.startsWith('/')) {
        walk(way, steps);
        return;
    }
    const std::optional<QByteArray> current = currentFolder();
    if (!current) {
        m_end = End::FromAnUnnamedFolder;
        return;
    }
    walk(*current + '/' + way, steps);
}

void WayWalk::walk(const QByteArray& way, Steps& steps)
{
    QByteArray at = kRoot;
    std::optional<struct stat> atEntry = entryAt(at);
    if (!atEntry)
        return;
    steps.stands(at, *atEntry);
    QByteArrayList names = namesIn(way);
    // The way's last name is held back until the way's folder is walked, so that the walk knows
    // where that folder led.
    std::optional<QByteArray> last;
    if (!names.isEmpty())
        last = names.takeLast();
    int links = 0;
    while (!names.isEmpty() || last) {
        if (names.isEmpty()) {
            m_folder = at;
            names << *std::exchange(last, std::nullopt);
            if (!S_ISDIR(atEntry->st_mode)) {
                m_end = End::BelowAFile;
                m_reached = at;
                return;
            }
        }
        const QByteArray name = names.takeFirst();
        if (name == ".")
            continue;
        if (name == "..") {
            at = folderAbove(at);
            if (!(atEntry = entryAt(at)))
                return;
            continue;
        }
        const QByteArray next = nameIn(at, name);
        const std::optional<struct stat> entry = entryAt(next);
        steps.looksInto(at, *atEntry, next, entry.has_value());
        if (!entry) {
            m_end = End::Missing;
            m_reached = at;
            m_missing = next;
            m_rest = names;
            return;
        }
        steps.stands(next, *entry);
        if (S_ISLNK(entry->st_mode)) {
            if (++links > kMostLinks) {
                m_end = End::Loops;
                return;
            }
            const std::optional<QByteArray> text = linkText(next);
            if (!text)
                return; // changed since it was judged, by one whom the walk met already
            names = namesIn(*text) + names;
            if (text->startsWith('/') && !(atEntry = entryAt(at = kRoot)))
                return;
            continue;
        }
        if (!S_ISDIR(entry->st_mode) && !names.isEmpty()) {
            m_end = End::BelowAFile;
            m_reached = next;
            return;
        }
        at = next;
        atEntry = entry;
    }
    if (S_ISDIR(atEntry->st_mode))
        steps.looksInto(at, *atEntry, {}, false);
    m_end = End::Reached;
    m_reached = at;
}
