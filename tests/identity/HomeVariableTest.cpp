#include "HomeGuard.h"
#include "UnnamedCurrentFolder.h"

#include "identity/HomeVariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include <unistd.h>

// HOME is set to the name that the system and the program read alike: cleaned as text where the
// system reads it so, resolved as the system resolves it where it has a `..` (after a link, or above
// `/`), left as it is where it is one already. A HOME whose `..` the system resolves nowhere, or
// whose name is not UTF-8, is refused with the reason, and HOME is left as it was.
TEST(HomeVariable, HomeIsTheNameTheSystemAndTheProgramReadAlikeOrRefused)
{
    const HomeGuard place;
    // Named through no link, as the system resolves a `..` to such a name.
    const QByteArray in = QFile::encodeName(QFileInfo(place.path()).canonicalFilePath());
    for (const char* folder : {"/home", "/elsewhere", "/elsewhere/deeper"})
        ASSERT_TRUE(QDir().mkdir(QFile::decodeName(in + folder)));
    ASSERT_EQ(::symlink("elsewhere/deeper", (in + "/link").constData()), 0);
    struct Case
    {
        const char* what;
        QByteArray home;
        QByteArray one; // empty: refused
        const char* why = "";
    };
    const Case cases[] = {
        {"a clean name", in + "/home", in + "/home"},
        {"a doubled slash, a `.` and a last slash", in + "//./home/", in + "/home"},
        {"a `..` after a folder", in + "/elsewhere/../home", in + "/home"},
        {"a `..` after a link: above where the link led", in + "/link/../home", in + "/elsewhere/home"},
        {"a `..` after a link, the name after it missing", in + "/link/../new", in + "/elsewhere/new"},
        {"a `..` after a missing name", in + "/missing/../home", {}, "/missing, which is not there"},
        {"a `..` above `/`", "/.." + in + "/home", in + "/home"},
        {"a name that is not UTF-8", in + "/\xff", {}, "\\xff: its name is not UTF-8"},
    };
    for (const Case& c : cases) {
        qputenv("HOME", c.home);
        // As a run that decides nothing takes HOME.
        QString why = HomeVariable::take();
        if (why.isEmpty())
            why = HomeVariable::makeOne();
        if (c.one.isEmpty()) {
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << c.what << ": " << why.toStdString();
            EXPECT_EQ(qgetenv("HOME"), c.home) << c.what;
            continue;
        }
        EXPECT_TRUE(why.isEmpty()) << c.what << ": " << why.toStdString();
        EXPECT_EQ(qgetenv("HOME"), c.one) << c.what;
        EXPECT_EQ(QDir::homePath(), QFile::decodeName(c.one)) << c.what;
    }
}

// A relative HOME whose `..` the system would resolve from a current folder it cannot name is
// refused, and HOME left as it was: there is no place to walk it from.
TEST(HomeVariable, ARelativeHomeFromACurrentFolderWithNoNameIsRefused)
{
    const HomeGuard place;
    const UnnamedCurrentFolder current;
    qputenv("HOME", "home/..");
    const QString why = HomeVariable::makeOne();
    EXPECT_EQ(why.toStdString(),
              "Quarvel cannot use HOME, home/..: it starts at the current folder, which the "
              "system cannot name. Start Quarvel from another folder, or with a HOME that "
              "starts with /.");
    EXPECT_EQ(qgetenv("HOME"), "home/..");
}

namespace {

// A user database that gives the run's user the entry given, or none.
class OwnEntry : public Accounts
{
public:
    explicit OwnEntry(std::optional<UserNames::Known> entry) : m_entry(std::move(entry)) {}
    std::optional<UserNames::Known> user(uid_t user) const override
    {
        return user == ::geteuid() ? m_entry : std::nullopt;
    }

private:
    std::optional<UserNames::Known> m_entry;
};

} // namespace

// A run with HOME empty or not set (a service's, one started by `env -i`) takes the home the user
// database gives its user, as a login does, and sets HOME to it; where the database gives none (no
// entry, or an empty home field), the run is refused, saying why, and HOME is left as it was.
TEST(HomeVariable, AnEmptyOrUnsetHomeIsTheUsersFromTheUserDatabaseOrRefused)
{
    const HomeGuard place;
    const QByteArray home = QFile::encodeName(place.path());
    const QString named = QStringLiteral("someone (uid %1)").arg(::geteuid());
    struct Case
    {
        const char* what;
        std::optional<QByteArray> given; // none: not set
        std::optional<UserNames::Known> entry;
        QString why = {}; // empty: HOME is the entry's home
    };
    const Case cases[] = {
        {"HOME not set", std::nullopt, UserNames::Known{"someone", 0, home}},
        {"HOME empty", QByteArray(), UserNames::Known{"someone", 0, home}},
        {"HOME not set, the user's entry with an empty home field", std::nullopt,
         UserNames::Known{"someone", 0, {}},
         QStringLiteral("Quarvel has no HOME: HOME is empty or not set, and the user database gives %1 no "
                        "home. Start Quarvel with HOME set.")
             .arg(named)},
        {"HOME empty, no entry for the user", QByteArray(), std::nullopt,
         QStringLiteral("Quarvel has no HOME: HOME is empty or not set, and the user database knows no user "
                        "of uid %1 to take it from. Start Quarvel with HOME set.")
             .arg(::geteuid())},
    };
    for (const Case& c : cases) {
        if (c.given)
            qputenv("HOME", *c.given);
        else
            qunsetenv("HOME");
        const QString why = HomeVariable::take(OwnEntry(c.entry));
        EXPECT_EQ(why.toStdString(), c.why.toStdString()) << c.what;
        if (c.why.isEmpty())
            EXPECT_EQ(qgetenv("HOME"), home) << c.what;
        else
            EXPECT_EQ(qEnvironmentVariableIsSet("HOME"), c.given.has_value()) << c.what;
    }
}
