#include "catalogue/modComicHandler.h"
#include "controls/Prompt.h"
#include "controls/UrlOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace modComicHandler;

TEST(GhostScript, LookupFindsNothingOutsideItsWindowsPath)
{
    // Off Windows the path is no absolute path; a file of that very name in the current folder
    // is not GhostScript either.
    QTemporaryDir folder;
    const QString name = QStringLiteral("C:\\Program Files\\gs\\gs8.63\\bin\\gswin32c.exe");
    ASSERT_TRUE(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    GhostScriptExists = true;
    FindGhostScriptFileWindows();
    QDir::setCurrent(before);
    EXPECT_FALSE(GhostScriptExists);
    EXPECT_TRUE(GhostScriptCMDExe.isEmpty());
}

TEST(GhostScript, MessageOpensTheDownloadPageOnlyWhenAsked)
{
    QStringList shown;
    QList<QUrl> opened;
    for (bool getIt : {false, true}) {
        Prompt::setAsker([&](const Prompt::Question& question) {
            shown << question.message << question.explanation << question.actionCaption;
            EXPECT_TRUE(question.caution);
            return getIt;
        });
        UrlOpener::setOpener([&](const QUrl& url) { opened << url; });
        NoGhostScriptMessage();
    }
    Prompt::setAsker({});
    UrlOpener::setOpener({});
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[0], QStringLiteral("GhostScript required for PDF reading."));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral(
        "GhostScript (a free tool) is required to read PDF files.  It can be obtained from ")));
    EXPECT_EQ(shown[2], QStringLiteral("Get GhostScript"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
}
