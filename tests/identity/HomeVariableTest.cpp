#include "HomeGuard.h"
#include "UnnamedCurrentFolder.h"

#include "identity/HomeVariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
