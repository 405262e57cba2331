#include "catalogue/modComicHandler.h"

#include <gtest/gtest.h>

using namespace modComicHandler;

TEST(GhostScript, LookupFindsNothingOutsideItsWindowsPath)
{
    GhostScriptExists = true;
    FindGhostScriptFileWindows();
    EXPECT_FALSE(GhostScriptExists);
}

TEST(GhostScript, MessageOpensTheDownloadPageOnlyWhenAsked)
{
    QStringList shown;
    QList<QUrl> opened;
    for (bool getIt : {false, true}) {
        setGhostScriptDialog([&](const QString& message, const QString& explanation) {
            shown << message << explanation;
            return getIt;
        });
        setUrlOpener([&](const QUrl& url) { opened << url; });
        NoGhostScriptMessage();
    }
    setGhostScriptDialog({});
    setUrlOpener({});
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], QStringLiteral("GhostScript required for PDF reading."));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral(
        "GhostScript (a free tool) is required to read PDF files.  It can be obtained from ")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
}
