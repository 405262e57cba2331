#include "AddToAcl.h"
#include "HomeGuard.h"
#include "PromptGuard.h"
#include "RecordingRunner.h"
#include "ToolRunnerGuard.h"
#include "app/App.h"
#include "app/modPrefs.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "reader/DesktopPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// What a child run is given: the HOME it runs in and the book it opens.
const char* const kChildHome = "QUARVEL_TEST_CHILD_HOME";
const char* const kChildBook = "QUARVEL_TEST_CHILD_BOOK";
constexpr int kBookRow = 3;

// A ZIP book of one page in the HOME given. The unpacking gives a page the mode its archive holds
// for it: here its owner's alone, so that what the judge finds is the program's doing.
QString makeBook(const QString& home)
{
    const QString book = home + QStringLiteral("/book.cbz");
    const QString page = home + QStringLiteral("/page.png");
    EXPECT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(page, "PNG"));
    EXPECT_TRUE(QFile::setPermissions(page, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", book, page}), 0) << "zip is not installed";
    return book;
}

// The entries of the ACL of each item under the folder, the folder itself included (as "."), as
// getfacl reads them from the system, each with the rights it gives after the mask
// ("user:4343:---"); an item without an ACL has the entries of its mode. Its defaults for new
// items are left out: they give nothing on the item itself.
QMap<QString, QStringList> aclsUnder(const QString& folder)
{
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"), {"-R", "-p", "-n", "-e", folder});
    EXPECT_TRUE(getfacl.waitForFinished(60000)) << "getfacl: " << getfacl.errorString().toStdString();
    EXPECT_EQ(getfacl.exitCode(), 0) << getfacl.readAllStandardError().toStdString();
    QMap<QString, QStringList> acls;
    QString item;
    for (const QByteArray& line : getfacl.readAllStandardOutput().split('\n')) {
        if (line.startsWith("# file: ")) {
            item = QDir(folder).relativeFilePath(QFile::decodeName(line.mid(8)));
            acls[item];
            continue;
        }
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("default:"))
            continue;
        // "user:4343:rwx", then, where the mask takes rights away, a tab and "#effective:---".
        const QByteArray rule = line.split('\t').constFirst();
        const qsizetype rights = rule.lastIndexOf(':') + 1;
        const qsizetype effective = line.indexOf("#effective:");
        acls[item] << QString::fromLatin1(rule.left(rights) +
                                          (effective < 0 ? rule.mid(rights) : line.mid(effective + 11)));
    }
    return acls;
}
} // namespace

// Runs only as a child of PrivateDataFolder.WhateverTheUmaskOrADefaultAcl: a first start, a book
// opened, its page made the desktop picture and the preferences written as the quit writes them.
// The run ends without the quit, which would take Temp and the book's work folder with it.
TEST(PrivateDataFolderChild, StartsOpensABookAndWritesThePreferences)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by PrivateDataFolder.WhateverTheUmaskOrADefaultAcl";
    qputenv("HOME", qgetenv(kChildHome));
    const PromptGuard prompt;
    App::startUp();
    App::instance()->Event_Open();
    auto book = std::make_shared<theComic>();
    book->File = qEnvironmentVariable(kChildBook);
    book->dbRowID = kBookRow;
    book = modComicHandler::LoadComicFile(book, /*importFlag=*/false);
    ASSERT_EQ(book->Pages.size(), 1u);
    {
        RecordingRunner desktop; // the desktop's own tool is not run
        const ToolRunnerGuard runner(desktop);
        DesktopPicture::SetPageAsBackground(book->Pages[0]->TheFile, Platform::Linux);
    }
    modPrefs::WriteAllPrefs();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
}

// What a run makes for itself in its data folder is its user's alone: neither a loose umask nor a
// default ACL on the HOME, which every new item would inherit, gives another user or group any
// right to an item, a book's work folder and the book's copy in it included.
TEST(PrivateDataFolder, WhateverTheUmaskOrADefaultAcl)
{
    // A user and a group that are not the run's, and everyone.
    const QString givesOthersEverything = QStringLiteral("d:u:4343:rwx,d:g:4302:rwx,d:g::rwx,d:o::rwx");
    const struct
    {
        const char* label;
        mode_t umask;
        QString defaultAcl;
    } cases[] = {
        {"umask 000", 0, {}},
        {"a default ACL on the HOME", 022, givesOthersEverything},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const HomeGuard home;
        const QString book = makeBook(home.path());
        if (!c.defaultAcl.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(addToAcl(home.path(), c.defaultAcl));
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildHome), home.path());
        environment.insert(QLatin1String(kChildBook), book);
        child.setProcessEnvironment(environment);
        child.setChildProcessModifier([mask = c.umask] { ::umask(mask); });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PrivateDataFolderChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000)) << "the child run hung";
        const QByteArray said = child.readAllStandardOutput() + child.readAllStandardError();
        ASSERT_EQ(child.exitCode(), 0) << said.toStdString();

        const QMap<QString, QStringList> acls = aclsUnder(home.dataFolder());
        for (const char* made :
             {".", "Temp", "Temp/3", "Temp/3/book.cbz", "Temp/3/page.png", "Covers", "Background",
              "Background/page.png", "QuarvelPrefs", "TolDB.tdb", "Quarvel.lock"}) {
            EXPECT_TRUE(acls.contains(QString::fromLatin1(made))) << made << " was not made";
        }
        for (auto item = acls.cbegin(); item != acls.cend(); ++item) {
            const std::string name = item.key().toStdString();
            for (const QString& entry : item.value()) {
                // The owner's rights, and the mask, which the other entries show applied.
                const bool owners =
                    entry.startsWith(QLatin1String("user::")) || entry.startsWith(QLatin1String("mask::"));
                EXPECT_TRUE(owners || entry.endsWith(QLatin1String(":---")))
                    << name << " gives " << entry.toStdString();
            }
            // The ACL reached every item, so that its mask is what keeps the user it names out.
            EXPECT_EQ(item.value().contains(QStringLiteral("user:4343:---")), !c.defaultAcl.isEmpty())
                << name << ": " << item.value().join(' ').toStdString();
        }
    }
}
