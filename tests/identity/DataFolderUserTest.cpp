#include "AddToAcl.h"
#include "UnnamedCurrentFolder.h"

#include "identity/DataFolderUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Kind = DataFolderUser::Decision::Kind;

// Another user than the superuser: the test's own, or where the test is the superuser, nobody, whom
// it gives what it makes.
uid_t anotherUser()
{
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

// The group of what the test makes for the other user: that user's own.
gid_t anotherUsersGroup()
{
    return ::geteuid() == 0 ? 65534 : ::getegid();
}

// A second user, whom the test names only in ACLs and the groups' members.
constexpr uid_t kMember = 4343;
// A user that no database knows.
constexpr uid_t kNameless = 4344;
// A group of which both the other user and the second are members.
constexpr gid_t kSharedGroup = 4302;
// A group that lists no member and is no user's own.
constexpr gid_t kNoOnesGroup = 4303;
// A group whose entry bears the second user's name, though that user's own group is another: what
// the system answers for an id that two entries share, the second (which lists the other user)
// unseen.
constexpr gid_t kBorrowedName = 4304;
// The second user's own group, which bears another name: all its holders are found only where
// every user can be listed, as a directory service may not let them be.
constexpr gid_t kMembersOwn = 4305;
// A group no database knows.
constexpr gid_t kNoEntry = 4306;

// The users and groups as the test has them, whatever the machine's: the other user alone in a
// group of its own that bears its name, the second user in one that does not, both users in the
// shared group, and the superuser's group its own alone, or where the case says so, listing the
// other user too.
class TestAccounts : public Accounts
{
public:
    explicit TestAccounts(bool rootsGroupListsAnother = false)
        : m_rootsGroupListsAnother(rootsGroupListsAnother)
    {
    }
    std::optional<UserNames::Known> user(uid_t user) const override
    {
        if (user == anotherUser())
            return UserNames::Known{"another", anotherUsersGroup()};
        if (user == kMember)
            return UserNames::Known{"member", kMembersOwn};
        return std::nullopt;
    }
    std::optional<Named> userNamed(const QByteArray& name) const override
    {
        if (name == "another")
            return Named{anotherUser(), anotherUsersGroup()};
        if (name == "member")
            return Named{kMember, kMembersOwn};
        if (name == "root")
            return Named{0, 0};
        return std::nullopt;
    }
    std::optional<Group> group(gid_t group) const override
    {
        if (group == 0)
            return Group{"root", m_rootsGroupListsAnother ? std::vector<QByteArray>{"another"}
                                                          : std::vector<QByteArray>{}};
        if (group == anotherUsersGroup())
            return Group{"another", {}};
        if (group == kSharedGroup)
            return Group{"shared", {"another", "member"}};
        if (group == kNoOnesGroup)
            return Group{"staff", {}};
        if (group == kBorrowedName)
            return Group{"member", {}};
        if (group == kMembersOwn)
            return Group{"users", {}};
        return std::nullopt;
    }
    std::vector<gid_t> groupsOf(const UserNames::Known& user) const override { return {user.group}; }

private:
    bool m_rootsGroupListsAnother;
};

// Gives what stands at the path (a link itself) to the other user, with the group given.
void giveToAnother(const QString& path, gid_t group = anotherUsersGroup())
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), anotherUser(), group), 0)
            << path.toStdString();
    }
}

// Makes the folder, the other user's, with the mode given.
void makeFolder(const QString& path, mode_t mode)
{
    ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();
    giveToAnother(path);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Puts the other user's link at the path.
void makeLink(const QString& text, const QString& path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
    giveToAnother(path);
}

struct Case
{
    const char* what;
    QString dataFolder;
    uid_t runAs;
    Kind kind;
    // Becomes: the name on the way that ties the owner to it; refuses: a name the words give.
    QString where = {};
    // Becomes: whether the owner owns that name, or may only write it.
    bool owns = true;
    // The databases and the mount table, where they are not the test's usual ones.
    const Accounts* accounts = nullptr;
    const MountTable* mounts = nullptr;
};

// A mount table that lists the file system of the folder given as the type given, with its options.
MountTable mountedAt(const char* folder, const QByteArray& type, const QByteArray& options)
{
    struct stat entry = {};
    EXPECT_EQ(::stat(folder, &entry), 0) << folder;
    return MountTable("36 25 " + QByteArray::number(major(entry.st_dev)) + ':' +
                      QByteArray::number(minor(entry.st_dev)) + " / " + folder + " rw shared:1 - " + type +
                      " source rw," + options + "\n");
}

} // namespace

// Whom a superuser run becomes, walking the way to its data folder as the system walks it, links
// followed one at a time, and counting everyone who may change a name on it: its owner (and the
// user who mounted its file system), and who may write the folder it stands in (by the mode, by the
// ACL), unless that folder is sticky and the name stands. A group that may write counts as one user
// only where the databases prove it that user's own, and never as the superuser, whose group a user
// may hold unlisted. One user besides the superuser: the run
// becomes that user, tied to the last name on the way that the user owns, or else may write.
// Nobody: it stays. Everyone, two users, a group whose holders no one can name, a file system a user
// no one names may have mounted, a loop of links, or a user the run could be only in no group: it
// refuses, naming where.
TEST(DataFolderUser, ASuperuserRunBecomesTheOneUserWhoMayChangeItsWayOrRefuses)
{
    QTemporaryDir place;
    giveToAnother(place.path());
    const auto in = [&place](const char* name) {
        return QDir::cleanPath(place.filePath(QLatin1String(name)));
    };
    makeFolder(in("made"), 0755);
    makeFolder(in("open"), 0777);
    makeFolder(in("open/made"), 0755);
    makeFolder(in("sticky"), 01777);
    makeFolder(in("sticky/home"), 0755);
    makeFolder(in("grouped"), 0775);
    for (const char* acl :
         {"acl-user", "acl-group", "acl-masked", "acl-staff", "acl-borrowed", "acl-users", "acl-no-entry"})
        makeFolder(in(acl), 0755);
    addToAcl(in("acl-user"), QStringLiteral("u:%1:rwx").arg(kMember));
    addToAcl(in("acl-group"), QStringLiteral("g:%1:rwx").arg(kSharedGroup));
    addToAcl(in("acl-masked"), QStringLiteral("u:%1:rwx,m::r-x").arg(kMember));
    addToAcl(in("acl-staff"), QStringLiteral("g:%1:rwx").arg(kNoOnesGroup));
    addToAcl(in("acl-borrowed"), QStringLiteral("g:%1:rwx").arg(kBorrowedName));
    addToAcl(in("acl-users"), QStringLiteral("g:%1:rwx").arg(kMembersOwn));
    addToAcl(in("acl-no-entry"), QStringLiteral("g:%1:rwx").arg(kNoEntry));
    // A name whose bytes a terminal would act on, not show: an escape that would turn its text red,
    // and a bell.
    const char* const kControls = "open\x1b[31m\x07";
    makeFolder(in(kControls), 0777);
    makeFolder(in("acl-staff/open"), 0777);
    const MountTable anotherUsersMount = mountedAt(
        "/usr", "fuse.bindfs",
        QStringLiteral("user_id=%1,group_id=%2").arg(anotherUser()).arg(anotherUsersGroup()).toUtf8());
    const MountTable membersMount =
        mountedAt(QFile::encodeName(place.path()).constData(), "fuse.sshfs",
                  QStringLiteral("user_id=%1,group_id=%2").arg(kMember).arg(kMembersOwn).toUtf8());
    const MountTable unnamedMount = mountedAt("/usr", "fuse", "default_permissions");
    const MountTable unnamedMountOfControls = mountedAt("/usr", "fuse.\x1b]0;x\x07", "default_permissions");
    const MountTable superusersMount = mountedAt("/usr", "fuse.bindfs", "user_id=0,group_id=0");
    // Links the other user put there: to a folder of the superuser's, one to the next, to itself,
    // and one that climbs out of the folder and back into it.
    makeLink(QStringLiteral("/usr"), in("link"));
    makeLink(in("link"), in("chain"));
    makeLink(QStringLiteral("loop"), in("loop"));
    makeLink(QStringLiteral("../") + QDir(place.path()).dirName() + QStringLiteral("/made"), in("climb"));

    const uid_t someoneElse = anotherUser() == 1 ? 2 : 1;
    std::vector<Case> cases = {
        {"a data folder of another user's", in("made"), 0, Kind::Becomes, in("made")},
        {"a data folder not made yet, in another user's folder", in("new"), 0, Kind::Becomes, in("")},
        {"a HOME not made yet, in another user's folder", in("home/.Quarvel"), 0, Kind::Becomes, in("")},
        {"a link the other user put at the data folder's place", in("link"), 0, Kind::Becomes, in("link")},
        {"a chain of the other user's links to a folder of the superuser's", in("chain"), 0, Kind::Becomes,
         in("link")},
        {"a link that climbs out of its folder and back", in("climb"), 0, Kind::Becomes, in("made")},
        {"a data folder of the superuser's own", QStringLiteral("/usr"), 0, Kind::Stays},
        {"a data folder not made yet, in a folder of the superuser's own", QStringLiteral("/.Quarvel-none"),
         0, Kind::Stays},
        {"a place that does not exist", QStringLiteral("/no-such-folder/.Quarvel"), 0, Kind::Stays},
        {"a run of another user", in("made"), someoneElse, Kind::Stays},
        {"a folder others may write, nothing below it", in("open/home/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("others may write %1,").arg(in("open"))},
        {"a folder others may write, a folder of theirs below it", in("open/made/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("others may write %1,").arg(in("open"))},
        {"a sticky folder others may write, the name below it there", in("sticky/home/.Quarvel"), 0,
         Kind::Becomes, in("sticky/home")},
        {"a sticky folder others may write, nothing below it", in("sticky/none/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("%1 is not there, and anyone may put it there, as everyone may write %2. Make %1 "
                        "first, as the user who will own it, or start Quarvel with another HOME.")
             .arg(in("sticky/none"), in("sticky"))},
        {"a sticky data folder others may write", in("sticky"), 0, Kind::Refuses,
         QStringLiteral("others may write %1,").arg(in("sticky"))},
        {"a folder its owner's own group may write, no one else in it", in("grouped/.Quarvel"), 0,
         Kind::Becomes, in("grouped")},
        // The words name each user as the databases given to the decision know them.
        {"a folder whose ACL lets a second user write it", in("acl-user/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("more than one user may change the way to it: another (uid %1) may change %2, and "
                        "member (uid %3) may change %2.")
             .arg(anotherUser())
             .arg(in("acl-user"))
             .arg(kMember)},
        {"a folder whose ACL lets a group of two users write it", in("acl-group/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("whoever holds group shared (gid %1) may write %2,")
             .arg(kSharedGroup)
             .arg(in("acl-group"))},
        {"a folder whose ACL lets a group write that lists no member and is no user's own",
         in("acl-staff/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("whoever holds group staff (gid %1) may write %2,")
             .arg(kNoOnesGroup)
             .arg(in("acl-staff"))},
        {"a folder everyone may write, in one whose ACL lets a group write that no one can name",
         in("acl-staff/open/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("others may write %1,").arg(in("acl-staff/open"))},
        {"a folder whose ACL lets a group write whose entry bears a user's name, not that user's own group",
         in("acl-borrowed/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("whoever holds group member (gid %1) may write").arg(kBorrowedName)},
        {"a folder whose ACL lets a group write that no database knows", in("acl-no-entry/.Quarvel"), 0,
         Kind::Refuses,
         QStringLiteral("whoever holds the group of gid %1 may write %2,")
             .arg(kNoEntry)
             .arg(in("acl-no-entry"))},
        {"a folder others may write, named with an escape and a bell",
         in(kControls) + QStringLiteral("/home"), 0, Kind::Refuses,
         QStringLiteral(
             "others may write %1/open\\x1b[31m\\x07, on the way to it. Make %1/open\\x1b[31m\\x07 "
             "writable")
             .arg(in(""))},
        {"a file system a user may have mounted, of a type named with an escape and a bell",
         QStringLiteral("/usr/.Quarvel"), 0, Kind::Refuses, QStringLiteral("(fuse.\\x1b]0;x\\x07 on /usr)"),
         true, nullptr, &unnamedMountOfControls},
        {"a folder whose ACL lets a user's own group write, which bears another name",
         in("acl-users/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("whoever holds group users (gid %1) may write").arg(kMembersOwn)},
        {"a folder of the superuser's on a file system another user mounted", QStringLiteral("/usr"), 0,
         Kind::Becomes, QStringLiteral("/usr"), true, nullptr, &anotherUsersMount},
        {"a folder of the superuser's on a file system a user may have mounted, the user not named",
         QStringLiteral("/usr/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("is on a file system that a user may have mounted (fuse on /usr)"), true, nullptr,
         &unnamedMount},
        {"a folder of the superuser's on a file system of the superuser's own program",
         QStringLiteral("/usr"),
         0,
         Kind::Stays,
         {},
         true,
         nullptr,
         &superusersMount},
        {"another user's folder on a file system a second user mounted", in("made"), 0, Kind::Refuses,
         QStringLiteral("more than one user may change the way to it"), true, nullptr, &membersMount},
        {"a folder whose ACL names a second user, its mask letting no one write", in("acl-masked/.Quarvel"),
         0, Kind::Becomes, in("acl-masked")},
        {"a link that leads to itself", in("loop/.Quarvel"), 0, Kind::Refuses,
         QStringLiteral("more links than the system follows")},
    };
    // Only the superuser can leave names of its own in another user's folder, put its own links to
    // another user's, give a folder to a user no database knows, or let others write a folder of its
    // own. The other user can put a name of theirs in place of the first; the second leads into what
    // that user changes at will; the ACL makes the user one who may change the superuser's folder.
    QTemporaryDir superusers;
    const TestAccounts rootsGroupListsAnother(/*rootsGroupListsAnother=*/true);
    const auto superusersIn = [&superusers](const char* name) {
        return superusers.filePath(QLatin1String(name));
    };
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(in("superusers")));
        cases.push_back({"a data folder of the superuser's own, in another user's folder", in("superusers"),
                         0, Kind::Becomes, in("")});
        makeFolder(in("others"), 0775);
        giveToAnother(in("others"), 0);
        // A user whose own group is the superuser's, or whom a second entry of its id lists, holds it
        // though its entry lists no one.
        const QString heldUnlisted = QStringLiteral("whoever holds group root (gid 0) may write %1, on the "
                                                    "way to it, and no one can name them all: a group of the "
                                                    "superuser's is held, with no entry listing them");
        cases.push_back({"a folder of another user's that the superuser's group may write, listing no one",
                         in("others/.Quarvel"), 0, Kind::Refuses, heldUnlisted.arg(in("others"))});
        ASSERT_TRUE(QDir().mkdir(superusersIn("root-group")));
        ASSERT_EQ(::chmod(QFile::encodeName(superusersIn("root-group")).constData(), 0775), 0);
        cases.push_back({"a folder of the superuser's that the superuser's group may write, listing no one",
                         superusersIn("root-group/.Quarvel"), 0, Kind::Refuses,
                         heldUnlisted.arg(superusersIn("root-group"))});
        cases.push_back({"a folder the superuser's group may write, which lists another user",
                         in("others/.Quarvel"), 0, Kind::Refuses,
                         QStringLiteral("whoever holds group root (gid 0) may write %1,").arg(in("others")),
                         true, &rootsGroupListsAnother});
        makeFolder(in("shared"), 0775);
        giveToAnother(in("shared"), kSharedGroup);
        cases.push_back({"a folder a group of two users may write", in("shared/.Quarvel"), 0, Kind::Refuses,
                         QStringLiteral("whoever holds group shared (gid %1) may write %2,")
                             .arg(kSharedGroup)
                             .arg(in("shared"))});
        makeFolder(in("staff"), 0775);
        giveToAnother(in("staff"), kNoOnesGroup);
        cases.push_back({"a folder a group may write that lists no member and is no user's own",
                         in("staff/.Quarvel"), 0, Kind::Refuses,
                         QStringLiteral("whoever holds group staff (gid %1) may write %2,")
                             .arg(kNoOnesGroup)
                             .arg(in("staff"))});
        makeFolder(in("nameless"), 0755);
        ASSERT_EQ(::chown(QFile::encodeName(in("nameless")).constData(), kNameless, kNameless), 0);
        makeFolder(in("nameless/home"), 0755);
        cases.push_back({"a user's HOME in a folder of another user's", in("nameless/home/.Quarvel"), 0,
                         Kind::Refuses, QStringLiteral("more than one user may change the way to it")});

        ASSERT_TRUE(QFile::link(in("made"), superusersIn("to-made")));
        cases.push_back({"a link of the superuser's to another user's folder", superusersIn("to-made"), 0,
                         Kind::Becomes, in("made")});
        ASSERT_TRUE(QFile::link(in("not-yet"), superusersIn("to-nothing")));
        cases.push_back({"a link of the superuser's to nothing, in another user's folder",
                         superusersIn("to-nothing"), 0, Kind::Becomes, in("")});
        ASSERT_TRUE(QFile::link(in("open"), superusersIn("to-open")));
        cases.push_back({"a link of the superuser's to a folder others may write",
                         superusersIn("to-open") + QStringLiteral("/.Quarvel"), 0, Kind::Refuses,
                         QStringLiteral("others may write %1,").arg(in("open"))});

        // The superuser's link leads to the user's, which leads back to a folder of the superuser's:
        // the user can point theirs anywhere at any moment.
        ASSERT_TRUE(QDir().mkdir(superusersIn("target")));
        makeLink(superusersIn("target"), in("next"));
        ASSERT_TRUE(QFile::link(in("next"), superusersIn("home")));
        cases.push_back({"a chain of two links through another user's folder, at the data folder",
                         superusersIn("home"), 0, Kind::Becomes, in("next")});
        cases.push_back({"a chain of two links through another user's folder, above the data folder",
                         superusersIn("home/.Quarvel"), 0, Kind::Becomes, in("next")});

        ASSERT_TRUE(QDir().mkdir(superusersIn("own-group")));
        ASSERT_EQ(::chown(QFile::encodeName(superusersIn("own-group")).constData(), 0, anotherUsersGroup()),
                  0);
        ASSERT_EQ(::chmod(QFile::encodeName(superusersIn("own-group")).constData(), 0775), 0);
        cases.push_back({"a folder of the superuser's that another user's own group may write",
                         superusersIn("own-group/.Quarvel"), 0, Kind::Becomes, superusersIn("own-group"),
                         false});
        ASSERT_TRUE(QDir().mkdir(superusersIn("acl")));
        addToAcl(superusersIn("acl"), QStringLiteral("u:%1:rwx").arg(anotherUser()));
        cases.push_back({"an ACL entry for another user on a folder of the superuser's",
                         superusersIn("acl/.Quarvel"), 0, Kind::Becomes, superusersIn("acl"), false});
        cases.push_back(
            {"an ACL entry for another user on a folder of the superuser's, the HOME in it missing",
             superusersIn("acl/home/.Quarvel"), 0, Kind::Becomes, superusersIn("acl"), false});
        ASSERT_TRUE(QDir().mkdir(superusersIn("acl-nameless")));
        addToAcl(superusersIn("acl-nameless"), QStringLiteral("u:%1:rwx").arg(kNameless));
        cases.push_back({"an ACL entry for a user no database knows on a folder of the superuser's",
                         superusersIn("acl-nameless/.Quarvel"), 0, Kind::Refuses,
                         QStringLiteral("the system knows no name for that user, nor a group to run in")});
    }
    const TestAccounts accounts;
    const MountTable noUsersMount("");
    for (const Case& c : cases) {
        const DataFolderUser::Decision decision =
            DataFolderUser::decide(QFile::encodeName(c.dataFolder), c.runAs,
                                   c.accounts ? *c.accounts : accounts, c.mounts ? *c.mounts : noUsersMount);
        ASSERT_EQ(int(decision.kind), int(c.kind)) << c.what << ": " << decision.why.toStdString();
        if (c.kind == Kind::Refuses) {
            EXPECT_TRUE(decision.why.contains(c.where)) << c.what << ": " << decision.why.toStdString();
            EXPECT_FALSE(std::any_of(decision.why.begin(), decision.why.end(),
                                     [](QChar shown) { return shown.category() == QChar::Other_Control; }))
                << c.what << ": the words hold a control: " << decision.why.toStdString();
            EXPECT_FALSE(decision.why.contains(QStringLiteral("Make %1 writable").arg(in("sticky"))))
                << c.what << ": a shared folder's mode is no one's to change";
            continue;
        }
        if (c.kind == Kind::Stays)
            continue;
        EXPECT_EQ(decision.owner.user, anotherUser()) << c.what;
        EXPECT_EQ(decision.owner.folder, c.where) << c.what;
        EXPECT_EQ(decision.owner.ownsTheFolder, c.owns) << c.what;
    }
}

// A run as the superuser whose data folder is named from a current folder the system cannot name
// refuses: the way cannot be walked from where it starts.
TEST(DataFolderUser, ASuperuserRunFromACurrentFolderWithNoNameRefuses)
{
    const UnnamedCurrentFolder current;
    const DataFolderUser::Decision decision =
        DataFolderUser::decide("home/.Quarvel", 0, TestAccounts(), MountTable(""));
    EXPECT_EQ(int(decision.kind), int(Kind::Refuses));
    EXPECT_EQ(
        decision.why.toStdString(),
        "Quarvel cannot run as the superuser with its data folder at home/.Quarvel: the way to it starts "
        "at the current folder, which the system cannot name. Start Quarvel from another folder, or with "
        "a HOME that starts with /.");
}
