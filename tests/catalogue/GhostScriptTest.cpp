/*
 * Checks how GhostScript is looked for and how its absence is handled. FindGhostScriptFileWindows
 * must not take a file at its Windows path name found in the current folder. NoGhostScriptMessage
 * asks through the prompt and opens the download page only when the user agrees.
 * PdfPageRender::ensure refuses a page it cannot render and logs the book, the page and why.
 * Guards set the GhostScript state, the prompt's answers and the URL opener for each test.
 */
#include "catalogue/GhostScript.h"

#include "GhostScriptGuard.h"
#include "LogCapture.h"
#include "PromptGuard.h"
#include "UrlOpenerGuard.h"
#include "catalogue/PdfPageRender.h"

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
    // The backslashes are ordinary characters here, so this whole string is one file name made
    // inside the temporary folder.
    const QString name = QStringLiteral("C:\\Program Files\\gs\\gs8.63\\bin\\gswin32c.exe");
    ASSERT_TRUE(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
    const QString before = QDir::currentPath();
    // The current folder is switched to the one holding that file, so a lookup that took the name
    // as relative would find it.
    QDir::setCurrent(folder.path());
    // Starts from GhostScript found, so false afterwards shows the lookup itself cleared it.
    const GhostScriptGuard found(true, QString());
    FindGhostScriptFileWindows();
    // The current folder is restored before the checks, so a failed check does not leave it
    // changed.
    QDir::setCurrent(before);
    EXPECT_FALSE(GhostScriptExists);
    EXPECT_TRUE(GhostScriptCMDExe.isEmpty());
}

TEST(GhostScript, MessageOpensTheDownloadPageOnlyWhenAsked)
{
    PromptGuard prompt;
    const UrlOpenerGuard browser;
    // The user declines on the first question and agrees on the second, so the two questions
    // should open exactly one page.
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
    // Only the scheme of the opened address is checked.
    EXPECT_EQ(browser.opened[0].scheme(), QStringLiteral("https"));
}

// A page that GhostScript is never asked for (none to run, no book file, no page number in the
// page file's name) is not rendered, and the log names the book, the page and why.
TEST(GhostScript, APageItIsNeverAskedForIsLoggedWithItsReason)
{
    QTemporaryDir pages;
    const QString book = pages.filePath(QStringLiteral("Book.pdf"));
    const QString page = pages.filePath(QStringLiteral("1.jpg"));
    const QString cover = pages.filePath(QStringLiteral("cover.jpg"));
    const GhostScriptGuard notFound(false, QString());
    struct Case
    {
        const char* label;
        QString book;
        QString page;
        Platform platform;
        QString logged;
    };
    // The page number is read from the page file's name: 1.jpg gives "Page 1". cover.jpg holds no
    // number, so the whole path is named instead. An empty book path leaves two spaces after "of".
    const Case cases[] = {
        {"none on Mac OS X", book, page, Platform::MacOSX,
         "Page 1 of " + book + " not rendered: there is no GhostScript to run"},
        {"none found on Windows", book, page, Platform::Windows,
         "Page 1 of " + book + " not rendered: there is no GhostScript to run"},
        {"no book file", QString(), page, Platform::Linux, "Page 1 of  not rendered: the book has no file"},
        {"no page number", book, cover, Platform::Linux,
         "Page " + cover + " of " + book + " not rendered: the page file's name holds no page number"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so each case's log must hold exactly its one warning.
        LogCapture log("quarvel.catalogue");
        EXPECT_EQ(PdfPageRender::ensure(c.book, c.page, c.platform), PdfPageRender::Outcome::NotRendered)
            << c.label;
        EXPECT_EQ(log.warnings, QStringList({c.logged})) << c.label;
    }
}
