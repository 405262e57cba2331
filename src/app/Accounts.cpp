/*
 * Answers the Accounts questions from the system's user and group databases, each lookup passing
 * its buffer through UserNames::withRoom. members joins two sources: the users whose own group it
 * is, found by reading every user entry, and the names the group record lists, turned into user
 * IDs; the joined list is sorted and duplicates removed. groupsOf asks getgrouplist, growing its
 * array until the list fits.
 */
#include "app/Accounts.h"

#include <algorithm>

#include <grp.h>
#include <pwd.h>

namespace {

// The users whose own group it is: every entry of the user database is read, as no lookup answers
// by group.
std::vector<uid_t> usersOfOwnGroup(gid_t group)
{
    std::vector<uid_t> users;
    std::vector<char> buffer;
    ::setpwent();
    for (;;) {
        struct passwd entry = {};
        struct passwd* found = nullptr;
        const int error = UserNames::withRoom(
            buffer, [&](char* room, size_t size) { return ::getpwent_r(&entry, room, size, &found); });
        // The scan ends at the end of the entries (found stays null) or at the first error,
        // keeping the users found so far.
        if (error != 0 || !found)
            break;
        if (found->pw_gid == group)
            users.push_back(found->pw_uid);
    }
    ::endpwent();
    return users;
}

std::optional<uid_t> userNamed(const char* name)
{
    std::vector<char> buffer;
    struct passwd entry = {};
    struct passwd* found = nullptr;
    const int error = UserNames::withRoom(
        buffer, [&](char* room, size_t size) { return ::getpwnam_r(name, &entry, room, size, &found); });
    if (error != 0 || !found)
        return std::nullopt;
    return found->pw_uid;
}

// The users the group lists as its members, where the system knows them by those names.
std::vector<uid_t> listedMembers(gid_t group)
{
    std::vector<char> buffer;
    struct group entry = {};
    struct group* found = nullptr;
    const int error = UserNames::withRoom(
        buffer, [&](char* room, size_t size) { return ::getgrgid_r(group, &entry, room, size, &found); });
    std::vector<uid_t> users;
    if (error != 0 || !found)
        return users;
    // A listed name the system does not know is skipped.
    for (char** member = found->gr_mem; member && *member; ++member)
        if (const std::optional<uid_t> user = userNamed(*member))
            users.push_back(*user);
    return users;
}

} // namespace

std::optional<UserNames::Known> Accounts::user(uid_t user) const
{
    return UserNames::known(user);
}

std::vector<uid_t> Accounts::members(gid_t group) const
{
    std::vector<uid_t> users = usersOfOwnGroup(group);
    const std::vector<uid_t> listed = listedMembers(group);
    users.insert(users.end(), listed.begin(), listed.end());
    // Sorting puts equal IDs side by side for unique: own-group {1001} with listed {1002, 1001}
    // gives {1001, 1002}.
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    return users;
}

std::vector<gid_t> Accounts::groupsOf(const UserNames::Known& user) const
{
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    // Below zero means the array was too small, with count set to the number needed. For example,
    // 64 slots and 80 groups grows the array to 128.
    while (::getgrouplist(user.name.constData(), user.group, groups.data(), &count) < 0) {
        groups.resize(std::max<size_t>(size_t(count), groups.size() * 2));
        count = int(groups.size());
    }
    // Here count holds how many groups were stored.
    groups.resize(size_t(count));
    return groups;
}

const Accounts& Accounts::system()
{
    static const Accounts accounts;
    return accounts;
}
