#include "app/DataFolderUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// Another user than the superuser: the test's own, or where the test is the superuser, nobody, whom
// it gives what it makes.
uid_t anotherUser()
{
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

// Gives what stands at the path (a link itself) to the other user.
void giveToAnother(const QString& path)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), anotherUser(), anotherUser()), 0)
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

// A user that no database knows.
constexpr uid_t kNameless = 4344;

} // namespace

// Whose identity a superuser run takes, walking the way to its data folder as the system walks it,
// links followed one at a time and each judged where it stands: the one other user who owns names on
// it, tied to the last such name, whatever the superuser's names below it, the first name that
// stands judging for those not there yet. Two such users, a loop of links, or a folder on the way
// that others may write leave no safe owner, unless that folder is sticky and the name below it
// stands. Any other run takes none.
TEST(DataFolderUser, ASuperuserRunTakesTheIdentityOfTheOneOtherOwnerOnItsWay)
{
    QTemporaryDir place;
    giveToAnother(place.path());
    const auto in = [&place](const char* name) {
        return QDir::cleanPath(place.filePath(QLatin1String(name)));
    };
    // What a refusal says of a folder others than its owner may write.
    const auto open = [](const QString& folder) {
        return QStringLiteral("others may write %1,").arg(folder);
    };
    makeFolder(in("made"), 0755);
    makeFolder(in("open"), 0777);
    makeFolder(in("open/made"), 0755);
    makeFolder(in("sticky"), 01777);
    makeFolder(in("sticky/home"), 0755);
    makeFolder(in("grouped"), 0775);
    // Links the other user put there: to a folder of the superuser's, one to the next, to itself,
    // and one that climbs out of the folder and back into it.
    makeLink(QStringLiteral("/usr"), in("link"));
    makeLink(in("link"), in("chain"));
    makeLink(QStringLiteral("loop"), in("loop"));
    makeLink(QStringLiteral("../") + QDir(place.path()).dirName() + QStringLiteral("/made"), in("climb"));

    struct Case
    {
        const char* what;
        QString dataFolder;
        uid_t runAs;
        std::optional<QString> ownedFolder; // none: the run takes no other identity
        QString refusal;                    // what the refusal says; empty: the run is not refused
    };
    std::vector<Case> cases = {
        {"a data folder of another user's", in("made"), 0, in("made"), {}},
        {"a data folder not made yet, in another user's folder", in("new"), 0, in(""), {}},
        {"a HOME not made yet, in another user's folder", in("home/.Quarvel"), 0, in(""), {}},
        {"a link the other user put at the data folder's place", in("link"), 0, in("link"), {}},
        {"a chain of the other user's links to a folder of the superuser's", in("chain"), 0, in("link"), {}},
        {"a link that climbs out of its folder and back", in("climb"), 0, in("made"), {}},
        {"a link that leads to itself", in("loop/.Quarvel"), 0, std::nullopt,
         QStringLiteral("more links than the system follows")},
        {"a data folder of the superuser's own", QStringLiteral("/usr"), 0, std::nullopt, {}},
        {"a data folder not made yet, in a folder of the superuser's own",
         QStringLiteral("/.Quarvel-none"),
         0,
         std::nullopt,
         {}},
        {"a place that does not exist", QStringLiteral("/no-such-folder/.Quarvel"), 0, std::nullopt, {}},
        {"a run of another user", in("made"), uid_t(anotherUser() == 1 ? 2 : 1), std::nullopt, {}},
        {"a folder others may write, nothing below it", in("open/home/.Quarvel"), 0, std::nullopt,
         open(in("open"))},
        {"a folder others may write, a folder of theirs below it", in("open/made/.Quarvel"), 0, std::nullopt,
         open(in("open"))},
        {"a sticky folder others may write, the name below it there",
         in("sticky/home/.Quarvel"),
         0,
         in("sticky/home"),
         {}},
        {"a sticky folder others may write, nothing below it", in("sticky/none/.Quarvel"), 0, std::nullopt,
         open(in("sticky"))},
        {"a sticky data folder others may write", in("sticky"), 0, std::nullopt, open(in("sticky"))},
        {"a folder its owner's own group may write", in("grouped/.Quarvel"), 0, in("grouped"), {}},
    };
    // Only the superuser can leave names of its own in another user's folder, or put its own links
    // to another user's: the other user can put one of theirs in place of the first, and the second
    // leads into what that user changes at will.
    QTemporaryDir superusers;
    if (::geteuid() == 0) {
        const QString superusersInPlace = in("superusers");
        ASSERT_TRUE(QDir().mkdir(superusersInPlace));
        cases.push_back({"a data folder of the superuser's own, in another user's folder",
                         superusersInPlace,
                         0,
                         in(""),
                         {}});
        makeFolder(in("others"), 0775);
        ASSERT_EQ(::lchown(QFile::encodeName(in("others")).constData(), anotherUser(), 0), 0);
        cases.push_back({"a folder a group not its owner's may write", in("others/.Quarvel"), 0, std::nullopt,
                         open(in("others"))});
        const QString toMade = superusers.filePath(QStringLiteral("to-made"));
        ASSERT_TRUE(QFile::link(in("made"), toMade));
        cases.push_back({"a link of the superuser's to another user's folder", toMade, 0, in("made"), {}});
        const QString toNothing = superusers.filePath(QStringLiteral("to-nothing"));
        ASSERT_TRUE(QFile::link(in("not-yet"), toNothing));
        cases.push_back(
            {"a link of the superuser's to nothing, in another user's folder", toNothing, 0, in(""), {}});
        makeFolder(in("nameless"), 0755);
        ASSERT_EQ(::chown(QFile::encodeName(in("nameless")).constData(), kNameless, kNameless), 0);
        makeFolder(in("nameless/home"), 0755);
        cases.push_back({"a user's HOME in a folder of another user's", in("nameless/home/.Quarvel"), 0,
                         std::nullopt, QStringLiteral("more than one user may change the way to it")});
        // The superuser's link leads to the user's, which leads back to a folder of the superuser's:
        // the user can point theirs anywhere at any moment.
        ASSERT_TRUE(QDir().mkdir(superusers.filePath(QStringLiteral("target"))));
        makeLink(superusers.filePath(QStringLiteral("target")), in("next"));
        ASSERT_TRUE(QFile::link(in("next"), superusers.filePath(QStringLiteral("home"))));
        cases.push_back({"a chain of two links through another user's folder, at the data folder",
                         superusers.filePath(QStringLiteral("home")),
                         0,
                         in("next"),
                         {}});
        cases.push_back({"a chain of two links through another user's folder, above the data folder",
                         superusers.filePath(QStringLiteral("home/.Quarvel")),
                         0,
                         in("next"),
                         {}});
        const QString toOpen = superusers.filePath(QStringLiteral("to-open"));
        ASSERT_TRUE(QFile::link(in("open"), toOpen));
        cases.push_back({"a link of the superuser's to a folder others may write",
                         toOpen + QStringLiteral("/.Quarvel"), 0, std::nullopt, open(in("open"))});
    }
    using Kind = DataFolderUser::Decision::Kind;
    for (const Case& c : cases) {
        const DataFolderUser::Decision decision = DataFolderUser::decide(c.dataFolder, c.runAs);
        const Kind kind = !c.refusal.isEmpty() ? Kind::Refuses : c.ownedFolder ? Kind::Becomes : Kind::Stays;
        ASSERT_EQ(int(decision.kind), int(kind)) << c.what << ": " << decision.why.toStdString();
        if (kind == Kind::Refuses) {
            EXPECT_TRUE(decision.why.contains(c.refusal)) << c.what;
        }
        if (kind != Kind::Becomes)
            continue;
        EXPECT_EQ(decision.owner.user, anotherUser()) << c.what;
        EXPECT_EQ(decision.owner.folder, QDir::cleanPath(*c.ownedFolder)) << c.what;
    }
}
