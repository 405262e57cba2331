#include "identity/MountTable.h"

#include "identity/SystemText.h"

#include <QByteArrayList>

#include <optional>

#include <sys/sysmacros.h>

namespace {

// A file system that a user may mount through the system's helper: FUSE, whose options name the
// user that mounted it.
bool aUserMayMount(const QByteArray& type)
{
    return type == "fuse" || type == "fuseblk" || type.startsWith("fuse.");
}

// The mount point as the table writes it, its blanks and backslashes escaped as octal.
QByteArray unescaped(const QByteArray& field)
{
    QByteArray plain;
    for (qsizetype at = 0; at < field.size(); ++at) {
        bool octal = false;
        if (field[at] == '\\' && at + 3 < field.size()) {
            const int code = field.mid(at + 1, 3).toInt(&octal, 8);
            if (octal) {
                plain += char(code);
                at += 3;
                continue;
            }
        }
        plain += field[at];
    }
    return plain;
}

// The number an option of the list gives ("user_id=1000"); none where it gives none.
std::optional<uint> numberOption(const QByteArray& options, const QByteArray& name)
{
    for (const QByteArray& option : options.split(',')) {
        if (!option.startsWith(name + '='))
            continue;
        bool number = false;
        const uint value = option.mid(name.size() + 1).toUInt(&number);
        return number ? std::optional<uint>(value) : std::nullopt;
    }
    return std::nullopt;
}

// Who mounted a file system of the type, as its options say.
MountTable::Mounter mounterFrom(const QByteArray& type, const QByteArray& options, const QByteArray& point)
{
    using Kind = MountTable::Mounter::Kind;
    MountTable::Mounter mounter{Kind::System, 0, 0, point, type};
    if (!aUserMayMount(type))
        return mounter;
    const std::optional<uint> user = numberOption(options, "user_id");
    const std::optional<uint> group = numberOption(options, "group_id");
    if (!user || !group) {
        mounter.kind = Kind::Unknown;
        return mounter;
    }
    mounter.kind = *user == 0 ? Kind::System : Kind::User;
    mounter.user = uid_t(*user);
    mounter.group = gid_t(*group);
    return mounter;
}

} // namespace

// Each line: id, parent id, major:minor, root, mount point, options, optional fields, "-", type,
// source, the file system's own options.
MountTable::MountTable(const QByteArray& mountinfo)
{
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QByteArrayList fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 6 || separator < 6 || separator + 3 >= fields.size())
            continue;
        const QByteArrayList numbers = fields[2].split(':');
        if (numbers.size() != 2)
            continue;
        const dev_t device = makedev(numbers[0].toUInt(), numbers[1].toUInt());
        m_mounts.push_back(
            {device, mounterFrom(fields[separator + 1], fields[separator + 3], unescaped(fields[4]))});
    }
}

const MountTable& MountTable::system()
{
    static const MountTable table = [] {
        MountTable own;
        const QByteArray text = SystemText::read("/proc/self/mountinfo", own.m_why);
        if (own.m_why.isEmpty())
            own = MountTable(text);
        return own;
    }();
    return table;
}

MountTable::Mounter MountTable::mounterOf(dev_t device) const
{
    // A device the table does not list (an inner volume of a file system, numbered by that file
    // system) is no user's mount: a user's file system is listed with its own device, which the
    // system gives and its program cannot change.
    Mounter mounter;
    // A device mounted in several places (bind mounts) is one file system: a user's on any of them
    // is the user's.
    for (const Mount& mount : m_mounts) {
        if (mount.device != device)
            continue;
        if (mount.mounter.kind == Mounter::Kind::Unknown)
            return mount.mounter;
        if (mount.mounter.kind == Mounter::Kind::User)
            mounter = mount.mounter;
    }
    return mounter;
}
