/*
 * Answers each user and group question with one reentrant lookup in the system databases, the
 * buffer sized by UserNames::withRoom; soleHolder chains group() and then userNamed() on the
 * group's name.
 */
#include "identity/Accounts.h"

#include <algorithm>

#include <grp.h>
#include <pwd.h>

std::optional<UserNames::Known> Accounts::user(uid_t user) const
{
    return UserNames::known(user);
}

std::optional<Accounts::Named> Accounts::userNamed(const QByteArray& name) const
{
    std::vector<char> buffer;
    struct passwd entry = {};
    struct passwd* found = nullptr;
    const int error = UserNames::withRoom(buffer, [&](char* room, size_t size) {
        return ::getpwnam_r(name.constData(), &entry, room, size, &found);
    });
    // An error and a missing entry both answer none, since found stays null when no entry matches.
    if (error != 0 || !found)
        return std::nullopt;
    return Named{found->pw_uid, found->pw_gid};
}

std::optional<Accounts::Group> Accounts::group(gid_t group) const
{
    std::vector<char> buffer;
    struct group entry = {};
    struct group* found = nullptr;
    const int error = UserNames::withRoom(
        buffer, [&](char* room, size_t size) { return ::getgrgid_r(group, &entry, room, size, &found); });
    if (error != 0 || !found)
        return std::nullopt;
    Group named{found->gr_name, {}};
    // gr_mem ends with a null pointer, and a null list gives no members.
    for (char** member = found->gr_mem; member && *member; ++member)
        named.members.emplace_back(*member);
    return named;
}

std::vector<gid_t> Accounts::groupsOf(const UserNames::Known& user) const
{
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    // getgrouplist answers -1 when the array is too short and puts the count it needs in count;
    // the array grows to that count or to double its size, whichever is larger (64 becomes 128
    // when 90 are needed), then shrinks to the count returned.
    while (::getgrouplist(user.name.constData(), user.group, groups.data(), &count) < 0) {
        groups.resize(std::max<size_t>(size_t(count), groups.size() * 2));
        count = int(groups.size());
    }
    groups.resize(size_t(count));
    return groups;
}

QString Accounts::named(uid_t id) const
{
    return UserNames::named(id, user(id));
}

std::optional<uid_t> Accounts::soleHolder(gid_t id) const
{
    const std::optional<Group> entry = group(id);
    if (!entry || entry->name.isEmpty())
        return std::nullopt;
    // A group that lists only its own name, or no one at all, still passes this check.
    const bool listsAnother =
        std::any_of(entry->members.begin(), entry->members.end(),
                    [&entry](const QByteArray& member) { return member != entry->name; });
    if (listsAnother)
        return std::nullopt;
    const std::optional<Named> user = userNamed(entry->name);
    if (!user || user->group != id)
        return std::nullopt;
    return user->user;
}

const Accounts& Accounts::system()
{
    static const Accounts accounts;
    return accounts;
}
