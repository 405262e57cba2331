#include "identity/WriteAccess.h"

#include <QtEndian>

#include <cerrno>

#include <sys/xattr.h>

namespace {

// The access ACL as the system keeps it, in an extended attribute of the name: a version, then one
// entry after another, each a tag, the permissions and the id of the user or group it names, all
// little-endian.
constexpr char kAccessAclAttribute[] = "system.posix_acl_access";
constexpr quint32 kAclVersion = 2;
constexpr quint16 kWritePermission = 0x02;

enum class AclTag : quint16
{
    Owner = 0x01,
    User = 0x02,
    OwningGroup = 0x04,
    Group = 0x08,
    Mask = 0x10,
    Others = 0x20,
};

struct AclEntry
{
    AclTag tag;
    quint16 permissions;
    quint32 id;
};

constexpr int kHeaderSize = 4;
constexpr int kEntrySize = 8;

// The attribute's bytes; empty where the name has no ACL beyond its mode, or its file system none.
QByteArray accessAclAttribute(const QByteArray& path)
{
    // The ACL may change between the size asked and the read: then it is asked again.
    for (;;) {
        const ssize_t size = ::lgetxattr(path.constData(), kAccessAclAttribute, nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t read = ::lgetxattr(path.constData(), kAccessAclAttribute, bytes.data(), bytes.size());
        if (read >= 0)
            return bytes.left(read);
        if (errno != ERANGE)
            return {};
    }
}

std::vector<AclEntry> accessAcl(const QByteArray& name)
{
    const QByteArray bytes = accessAclAttribute(name);
    std::vector<AclEntry> entries;
    if (bytes.size() < kHeaderSize || qFromLittleEndian<quint32>(bytes.constData()) != kAclVersion)
        return entries;
    for (qsizetype at = kHeaderSize; at + kEntrySize <= bytes.size(); at += kEntrySize) {
        const char* entry = bytes.constData() + at;
        entries.push_back({AclTag(qFromLittleEndian<quint16>(entry)), qFromLittleEndian<quint16>(entry + 2),
                           qFromLittleEndian<quint32>(entry + 4)});
    }
    return entries;
}

} // namespace

WriteAccess WriteAccess::of(const QByteArray& name, const struct stat& entry)
{
    WriteAccess access;
    if (S_ISLNK(entry.st_mode))
        return access;
    access.everyone = (entry.st_mode & S_IWOTH) != 0;
    const std::vector<AclEntry> acl = accessAcl(name);
    if (acl.empty()) {
        access.itsGroup = (entry.st_mode & S_IWGRP) != 0;
        return access;
    }
    // The mask bounds every entry but the owner's and the others'.
    quint16 mask = kWritePermission;
    for (const AclEntry& e : acl)
        if (e.tag == AclTag::Mask)
            mask = e.permissions;
    for (const AclEntry& e : acl) {
        if (!(e.permissions & mask & kWritePermission))
            continue;
        if (e.tag == AclTag::OwningGroup)
            access.itsGroup = true;
        else if (e.tag == AclTag::User)
            access.users.push_back(uid_t(e.id));
        else if (e.tag == AclTag::Group)
            access.groups.push_back(gid_t(e.id));
    }
    return access;
}
