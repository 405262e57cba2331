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

} // namespace

// Whose identity a superuser run takes: the data folder's owner, or, where the folder is the
// superuser's or not there yet, the owner of the folder it stands in. Any other run takes none.
TEST(DataFolderUser, ASuperuserRunTakesTheIdentityOfWhoeverOwnsTheDataFolderOrItsPlace)
{
    QTemporaryDir place;
    giveToAnother(place.path());
    const QString made = place.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkdir(made));
    giveToAnother(made);
    // A link the other user put there, to a folder of the superuser's.
    const QString link = place.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr"), link));
    giveToAnother(link);

    struct Case
    {
        const char* what;
        QString dataFolder;
        uid_t runAs;
        std::optional<QString> ownedFolder; // none: the run stays who it is
    };
    std::vector<Case> cases = {
        {"a data folder of another user's", made, 0, made},
        {"a data folder not made yet, in another user's folder", place.filePath(QStringLiteral("new")), 0,
         place.path()},
        {"a link the other user put at the data folder's place", link, 0, link},
        {"a data folder of the superuser's own", QStringLiteral("/usr"), 0, std::nullopt},
        {"a data folder not made yet, in a folder of the superuser's own", QStringLiteral("/.Quarvel-none"),
         0, std::nullopt},
        {"a place that does not exist", QStringLiteral("/no-such-folder/.Quarvel"), 0, std::nullopt},
        {"a run of another user", made, uid_t(anotherUser() == 1 ? 2 : 1), std::nullopt},
    };
    // Only the superuser can leave a folder of its own in another user's: the other user can put
    // one of theirs in its place.
    if (::geteuid() == 0) {
        const QString superusers = place.filePath(QStringLiteral("superusers"));
        ASSERT_TRUE(QDir().mkdir(superusers));
        cases.push_back(
            {"a data folder of the superuser's own, in another user's folder", superusers, 0, place.path()});
    }
    for (const Case& c : cases) {
        const auto owner = DataFolderUser::ownerFor(c.dataFolder, c.runAs);
        ASSERT_EQ(owner.has_value(), c.ownedFolder.has_value()) << c.what;
        if (!owner)
            continue;
        EXPECT_EQ(owner->user, anotherUser()) << c.what;
        EXPECT_EQ(owner->folder, *c.ownedFolder) << c.what;
    }
}
