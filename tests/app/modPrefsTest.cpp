#include "PrefsFixture.h"

#include "app/modPrefs.h"
#include "library/frmMain.h"

using namespace modPrefs;

namespace {

// Every global at a value other than its default.
void setGlobalsAwayFromDefaults()
{
    prefFirstRun = true;
    prefZoom = 150;
    prefAutoBookmark = false;
    prefReaderBGColor = QColor(10, 20, 30);
    prefUseCustomCollection = false;
    prefeBookGBColor = QColor(1, 2, 3);
    prefeBookTextColor = QColor(200, 100, 50);
    prefeBookTextSize = 40;
}

} // namespace

class modPrefsTest : public PrefsFixture
{
protected:
    void TearDown() override
    {
        if (frmMain::exists())
            delete frmMain::instance();
        PrefsFixture::TearDown();
    }
};

TEST_F(modPrefsTest, FirstSaveWritesEveryKeyAtItsDefaultInOrder)
{
    EasyPrefs::InitPrefFile(m_name);
    setGlobalsAwayFromDefaults();
    ReadAllPrefs();
    EXPECT_TRUE(prefFirstRun);
    WriteAllPrefs();
    EXPECT_EQ(fileLines(), QStringList({
                               "prefFirstRun",
                               "false", //
                               "Zoom",
                               "100", //
                               "prefAutoBookmark",
                               "true", //
                               "prefReaderBGColor",
                               "0,0,0", //
                               "prefUseCustomCollection",
                               "true", //
                               "ThumbBackGroundColor",
                               "0,0,0", //
                               "ThumbTextColor",
                               "255,255,255", //
                               "ThumbSelectionColor",
                               "20,50,150", //
                               "ThumbSelectionTextColor",
                               "255,255,255", //
                               "ThumbShadowColor",
                               "50,50,50", //
                               "ThumbShadowDistance",
                               "2", //
                               "ThumbSpacingHorizontal",
                               "2", //
                               "ThumbSpacingVertical",
                               "2", //
                               "DrawThumbShadow",
                               "false", //
                               "prefeBookGBColor",
                               "228,228,228", //
                               "prefeBookTextColor",
                               "0,0,0", //
                               "prefeBookTextSize",
                               "13", //
                           }));
}

TEST_F(modPrefsTest, EveryGlobalSurvivesASaveAndTheNextStart)
{
    EasyPrefs::InitPrefFile(m_name);
    setGlobalsAwayFromDefaults();
    WriteAllPrefs();

    EasyPrefs::resetForTest();
    EasyPrefs::InitPrefFile(m_name);
    ReadAllPrefs();
    EXPECT_FALSE(prefFirstRun) << "a saved file marks the welcome as shown";
    EXPECT_EQ(prefZoom, 150);
    EXPECT_FALSE(prefAutoBookmark);
    EXPECT_EQ(prefReaderBGColor, QColor(10, 20, 30));
    EXPECT_FALSE(prefUseCustomCollection);
    EXPECT_EQ(prefeBookGBColor, QColor(1, 2, 3));
    EXPECT_EQ(prefeBookTextColor, QColor(200, 100, 50));
    EXPECT_EQ(prefeBookTextSize, 40);
}

TEST_F(modPrefsTest, FirstRunSetByHandShowsTheWelcomeOnceMore)
{
    load("Other\nkept\nprefFirstRun\nTRUE\n");
    ReadAllPrefs();
    EXPECT_TRUE(prefFirstRun);
    WriteAllPrefs();
    const QStringList lines = fileLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), QStringList({"Other", "kept", "prefFirstRun", "false"}));
}
