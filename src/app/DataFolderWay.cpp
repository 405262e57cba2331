#include "app/DataFolderWay.h"

#include "app/WriteAccess.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many links a way may lead through before it is taken as a loop, as the system counts them.
constexpr int kMostLinks = 40;

const QString kRoot = QStringLiteral("/");

// What stands at the name, a link judged by itself; none where nothing does.
std::optional<struct stat> entryAt(const QString& name)
{
    struct stat entry = {};
    if (::lstat(QFile::encodeName(name).constData(), &entry) != 0)
        return std::nullopt;
    return entry;
}

// What the link at the name gives, as written; none where it is no link (any more).
std::optional<QString> linkText(const QString& name)
{
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t size = ::readlink(QFile::encodeName(name).constData(), text.data(), text.size());
    if (size <= 0 || size_t(size) >= text.size())
        return std::nullopt;
    return QFile::decodeName(QByteArray(text.data(), size));
}

QStringList namesIn(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString nameIn(const QString& folder, const QString& name)
{
    return folder == kRoot ? kRoot + name : folder + QLatin1Char('/') + name;
}

// The folder that holds the folder: the walk's folders are reached through no link, so this is the
// folder `..` leads to.
QString folderAbove(const QString& folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? kRoot : folder.left(slash);
}

} // namespace

DataFolderWay::DataFolderWay(const QString& folder, const Accounts& accounts) : m_accounts(accounts)
{
    walk(QDir::isAbsolutePath(folder) ? folder : QDir::currentPath() + QLatin1Char('/') + folder);
}

void DataFolderWay::walk(const QString& path)
{
    QString at = kRoot;
    std::optional<struct stat> atEntry = entryAt(at);
    if (!atEntry)
        return;
    ownerOf(at, *atEntry);
    QStringList names = namesIn(path);
    int links = 0;
    while (!names.isEmpty()) {
        const QString name = names.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            at = folderAbove(at);
            atEntry = entryAt(at);
            if (!atEntry)
                return;
            continue;
        }
        const QString next = nameIn(at, name);
        const std::optional<struct stat> entry = entryAt(next);
        if (!entry) {
            // Missing: the run makes it later, or fails; whoever may write the folder may put it there first.
            writersOf(at, *atEntry, next);
            return;
        }
        if (!(atEntry->st_mode & S_ISVTX))
            writersOf(at, *atEntry, {});
        ownerOf(next, *entry);
        if (S_ISLNK(entry->st_mode)) {
            const std::optional<QString> text = linkText(next);
            if (++links > kMostLinks) {
                m_loops = true;
                return;
            }
            if (!text)
                return; // changed since it was judged, by one whom the walk met already
            names = namesIn(*text) + names;
            if (text->startsWith(QLatin1Char('/'))) {
                at = kRoot;
                atEntry = entryAt(at);
            }
            continue;
        }
        if (!S_ISDIR(entry->st_mode))
            return; // nothing is below a file: the run fails there, or uses it as it is
        at = next;
        atEntry = entry;
    }
    writersOf(at, *atEntry, {});
}

void DataFolderWay::ownerOf(const QString& name, const struct stat& entry)
{
    if (entry.st_uid == 0)
        return;
    Changer& owner = changer(entry.st_uid);
    owner.owned = name;
    owner.ownedGroup = entry.st_gid;
}

void DataFolderWay::writersOf(const QString& folder, const struct stat& entry, const QString& missing)
{
    const WriteAccess access = WriteAccess::of(folder, entry);
    if (access.everyone && !m_everyonesFolder) {
        const bool sticky = entry.st_mode & S_ISVTX;
        m_everyonesFolder = EveryonesFolder{folder, sticky, sticky ? missing : QString()};
    }
    std::vector<uid_t> writers = access.users;
    std::vector<gid_t> groups = access.groups;
    if (access.itsGroup)
        groups.push_back(entry.st_gid);
    for (const gid_t group : groups) {
        const std::vector<uid_t> members = m_accounts.members(group);
        writers.insert(writers.end(), members.begin(), members.end());
    }
    for (const uid_t writer : writers)
        if (writer != 0)
            changer(writer).written = folder;
}

DataFolderWay::Changer& DataFolderWay::changer(uid_t user)
{
    const auto known = std::find_if(m_changers.begin(), m_changers.end(),
                                    [user](const Changer& c) { return c.user == user; });
    if (known != m_changers.end())
        return *known;
    m_changers.push_back(Changer{user, {}, 0, {}});
    return m_changers.back();
}
