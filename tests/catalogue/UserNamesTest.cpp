#include "catalogue/UserNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// A user the system knows is named by the name it gives, however long the user's entry. The user
// database is a stand-in of the test's own, given to a child run of this program by the system's
// wrapper of the user and group lookups.

namespace {
constexpr char kAsked[] = "QUARVEL_TEST_NAMED_UID";
} // namespace

// Runs only as the child of the test below: prints how the user asked for is named.
TEST(UserNamesChild, PrintsTheNameOfTheUserAsked)
{
    if (qEnvironmentVariableIsEmpty(kAsked))
        GTEST_SKIP() << "run by UserNames.AUserWhoseEntryIsLongerThanAFirstGuessIsNamed";
    std::printf("named: %s\n", qPrintable(UserNames::named(uid_t(qEnvironmentVariableIntValue(kAsked)))));
}

TEST(UserNames, AUserWhoseEntryIsLongerThanAFirstGuessIsNamed)
{
    QTemporaryDir accounts;
    ASSERT_TRUE(accounts.isValid());
    struct Case
    {
        const char* what;
        int commentSize;
    };
    const Case cases[] = {{"a short entry", 8}, {"an entry of 40,000 bytes", 40000}};
    for (const Case& c : cases) {
        const QString users = accounts.filePath(QStringLiteral("passwd"));
        const QString groups = accounts.filePath(QStringLiteral("group"));
        QFile passwd(users);
        ASSERT_TRUE(passwd.open(QIODevice::WriteOnly | QIODevice::Truncate));
        passwd.write("longer:x:4343:4343:" + QByteArray(c.commentSize, 'c') + ":/nonexistent:/bin/false\n");
        passwd.close();
        QFile group(groups);
        ASSERT_TRUE(group.open(QIODevice::WriteOnly | QIODevice::Truncate));
        group.write("longer:x:4343:\n");
        group.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kAsked), QStringLiteral("4343"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("libnss_wrapper.so"));
        environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), users);
        environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), groups);
        // A sanitizer build's runtime asks to be loaded first, and the wrapper comes before it.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                               QStringLiteral(":verify_asan_link_order=0"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=UserNamesChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000)) << c.what;
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << c.what << ": " << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("named: longer (uid 4343)\n")))
            << c.what << ": " << output.toStdString();
    }
}
