#include "catalogue/GhostScript.h"

#include "GhostScriptGuard.h"
#include "PromptGuard.h"
#include "UrlOpenerGuard.h"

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
    const GhostScriptGuard found(true, QString());
    FindGhostScriptFileWindows();
    QDir::setCurrent(before);
    EXPECT_FALSE(GhostScriptExists);
    EXPECT_TRUE(GhostScriptCMDExe.isEmpty());
}

TEST(GhostScript, MessageOpensTheDownloadPageOnlyWhenAsked)
{
    PromptGuard prompt;
    const UrlOpenerGuard browser;
    for (bool getIt : {false, true}) {
        prompt.answer = getIt;
        NoGhostScriptMessage();
    }
    ASSERT_EQ(prompt.asked.size(), 2u);
    const Prompt::Question& question = prompt.asked[0];
    EXPECT_EQ(question.message, QStringLiteral("GhostScript required for PDF reading."));
    EXPECT_TRUE(question.explanation.startsWith(QStringLiteral(
        "GhostScript (a free tool) is required to read PDF files.  It can be obtained from ")));
    EXPECT_EQ(question.actionCaption, QStringLiteral("Get GhostScript"));
    EXPECT_TRUE(question.caution);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].scheme(), QStringLiteral("https"));
}
