#include "identity/UserNamespace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace {
constexpr char kAsked[] = "QUARVEL_TEST_ASKS_USER_NAMESPACE";
} // namespace

// Runs only as the child of the test below: says whether its user namespace is the machine's.
TEST(UserNamespaceChild, SaysWhetherItsNamespaceIsTheMachines)
{
    if (qEnvironmentVariableIsEmpty(kAsked))
        GTEST_SKIP() << "run by UserNamespace.ANamespaceAUserMadeIsNeverTheMachinesAtAnyDepth";
    std::printf("the machine's: %d\n", int(UserNamespace::isTheMachines()));
}

// A user namespace the run makes (unshare -r), and one made inside that, whose id map gives its
// superuser as the superuser of the one above, is no namespace of the machine's: its superuser is
// the user who made it.
TEST(UserNamespace, ANamespaceAUserMadeIsNeverTheMachinesAtAnyDepth)
{
    const int made =
        QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-r"), QStringLiteral("true")});
    ASSERT_NE(made, -2) << "unshare cannot be started";
    if (made != 0)
        GTEST_SKIP() << "user namespaces are off here: unshare -r fails";
    struct Case
    {
        const char* what;
        QStringList through;
    };
    const QStringList unshare = {QStringLiteral("unshare"), QStringLiteral("-r"), QStringLiteral("--")};
    const Case cases[] = {
        {"a namespace the run made", unshare},
        {"a namespace made in one the run made", unshare + unshare},
    };
    for (const Case& c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kAsked), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            c.through + QStringList{QCoreApplication::applicationFilePath(),
                                    QStringLiteral("--gtest_filter=UserNamespaceChild.*")};
        child.start(command.first(), command.mid(1));
        ASSERT_TRUE(child.waitForFinished(120000)) << c.what << ": the child hung";
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << c.what << ": " << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("the machine's: 0\n")))
            << c.what << ": " << output.toStdString();
    }
}
