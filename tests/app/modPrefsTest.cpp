/*
 * Checks how ReadAllPrefs and WriteAllPrefs move preferences between the file's key and value
 * lines, the modPrefs globals and the library window's thumbnail grid. Tests first move the
 * globals and grid settings away from their defaults so a value that is not read or written shows
 * up. They then check the written lines in order, the values after a simulated restart,
 * hand-edited and out-of-range values, and saving after the library window is gone. TearDown
 * deletes any library window so each test's grid() works on a fresh one.
 */
#include "PrefsFixture.h"

#include "app/modPrefs.h"
#include "catalogue/FileIdentity.h"
#include "controls/TolThumbnailView.h"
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

TolThumbnailView& grid()
{
    return *frmMain::instance()->theThumbnailView;
}

void setGridAwayFromDefaults()
{
    grid().setZoom(60);
    grid().setBackGroundColor(QColor(5, 6, 7));
    grid().setTextColor(QColor(8, 9, 10));
    grid().setSelectionColor(QColor(11, 12, 13));
    grid().setSelectionTextColor(QColor(14, 15, 16));
    grid().setThumbShadowColor(QColor(17, 18, 19));
    grid().setThumbShadowDistance(6);
    grid().setThumbSpacingHorizontal(9);
    grid().setThumbSpacingVertical(3);
    grid().setDrawThumbShadow(true);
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
    // The store points at the fixture's file without loading any content first.
    EasyPrefs::InitPrefFile(m_name);
    setGlobalsAwayFromDefaults();
    // With no keys to read, ReadAllPrefs puts every global back to its default, which the lines
    // below show, and marks the run as a first run.
    ReadAllPrefs();
    EXPECT_TRUE(prefFirstRun);
    // Saving writes prefFirstRun as false, so the welcome counts as shown after the first save.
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

TEST_F(modPrefsTest, EveryKeySurvivesASaveAndTheNextStart)
{
    EasyPrefs::InitPrefFile(m_name);
    setGlobalsAwayFromDefaults();
    setGridAwayFromDefaults();
    WriteAllPrefs();

    // The next run: a fresh store and a fresh library window.
    delete frmMain::instance();
    EasyPrefs::resetForTest();
    EasyPrefs::InitPrefFile(m_name);
    ReadAllPrefs();
    EXPECT_EQ(grid().Zoom(), 150) << "the grid takes the saved global, not its own zoom";
    EXPECT_EQ(grid().BackGroundColor(), QColor(5, 6, 7));
    EXPECT_EQ(grid().TextColor(), QColor(8, 9, 10));
    EXPECT_EQ(grid().SelectionColor(), QColor(11, 12, 13));
    EXPECT_EQ(grid().SelectionTextColor(), QColor(14, 15, 16));
    EXPECT_EQ(grid().ThumbShadowColor(), QColor(17, 18, 19));
    EXPECT_EQ(grid().ThumbShadowDistance(), 6);
    EXPECT_EQ(grid().ThumbSpacingHorizontal(), 9);
    EXPECT_EQ(grid().ThumbSpacingVertical(), 3);
    EXPECT_TRUE(grid().DrawThumbShadow());
    EXPECT_FALSE(prefFirstRun) << "a saved file marks the welcome as shown";
    EXPECT_EQ(prefZoom, 150);
    EXPECT_FALSE(prefAutoBookmark);
    EXPECT_EQ(prefReaderBGColor, QColor(10, 20, 30));
    EXPECT_FALSE(prefUseCustomCollection);
    EXPECT_EQ(prefeBookGBColor, QColor(1, 2, 3));
    EXPECT_EQ(prefeBookTextColor, QColor(200, 100, 50));
    EXPECT_EQ(prefeBookTextSize, 40);

    // Its quit with nothing changed writes the very bytes the file holds: the file is left in place.
    const auto read = FileIdentity::of(path());
    // Nothing changed since the read, so this save must leave the file's identity as it was.
    WriteAllPrefs();
    EXPECT_EQ(FileIdentity::of(path()), read) << "the file was replaced";
}

TEST_F(modPrefsTest, FirstRunSetByHandShowsTheWelcomeOnceMore)
{
    // "TRUE" in capitals is read as true, and the unknown key "Other" keeps its place at the top
    // of the file.
    load("Other\nkept\nprefFirstRun\nTRUE\n");
    ReadAllPrefs();
    EXPECT_TRUE(prefFirstRun);
    WriteAllPrefs();
    const QStringList lines = fileLines();
    ASSERT_GE(lines.size(), 4);
    // The flag is written back as false once saved, the same as after a first save.
    EXPECT_EQ(lines.mid(0, 4), QStringList({"Other", "kept", "prefFirstRun", "false"}));
}

TEST_F(modPrefsTest, HandEditedGridKeysAreAppliedAndSavedBackUnchanged)
{
    load("Zoom\n150\nDrawThumbShadow\nTRUE\nThumbSpacingHorizontal\n7\nThumbSpacingVertical\n3\n");
    ReadAllPrefs();
    EXPECT_EQ(prefZoom, 150);
    EXPECT_EQ(grid().Zoom(), 150);
    EXPECT_TRUE(grid().DrawThumbShadow());
    WriteAllPrefs();
    // The hand-written "TRUE" comes back as lowercase "true", while the keys keep their order and
    // numbers.
    EXPECT_EQ(fileLines().mid(0, 8),
              QStringList({"Zoom", "150", "DrawThumbShadow", "true", "ThumbSpacingHorizontal", "7",
                           "ThumbSpacingVertical", "3"}));
}

TEST_F(modPrefsTest, SavingAfterTheLibraryWindowClosedKeepsTheStoredLookAndMakesNoWindow)
{
    load("ThumbBackGroundColor\n1,2,3\nThumbSpacingVertical\n12\nDrawThumbShadow\ntrue\n");
    ReadAllPrefs();
    grid().setSelectionColor(QColor(9, 9, 9)); // a change the user made before closing the window
    WriteAllPrefs();
    delete frmMain::instance();

    // A second save after the window is gone must not create a new library window and must keep
    // the grid values the first save wrote.
    WriteAllPrefs();
    EXPECT_FALSE(frmMain::exists());
    const QStringList lines = fileLines();
    auto valueOf = [&](const char* key) { return lines.value(lines.indexOf(QLatin1String(key)) + 1); };
    EXPECT_EQ(valueOf("ThumbBackGroundColor"), "1,2,3");
    EXPECT_EQ(valueOf("ThumbSpacingVertical"), "12");
    EXPECT_EQ(valueOf("DrawThumbShadow"), "true");
    EXPECT_EQ(valueOf("ThumbSelectionColor"), "9,9,9");
    // The file had no shadow colour, so the grid's default 50,50,50 was saved and kept.
    EXPECT_EQ(valueOf("ThumbShadowColor"), "50,50,50");
}

TEST_F(modPrefsTest, NumbersOutOfRangeAreReadIntoItAndKeepTheirTextUntilChanged)
{
    struct Case
    {
        const char* zoom;
        const char* textSize;
        const char* shadow;
        const char* spacing;
        int zoomRead, textSizeRead, shadowRead, spacingRead;
    };
    // Values are clamped on read: zoom to 50 to 200, text size to 5 to 40, shadow and spacing to 1
    // to 25; a value too large for Int32, like 99999999999, reads as the top of its range.
    const Case cases[] = {
        {"2147483647", "2147483647", "2147483647", "2147483647", 200, 40, 25, 25},
        {"-100", "-100", "-100", "-2147483648", 50, 5, 1, 1},
        {"0", "0", "0", "0", 50, 5, 1, 1},
        {"99999999999", "1e12", "26", "-1", 200, 40, 25, 1}, // beyond Int32 in the file
        {"120", "5", "25", "1", 120, 5, 25, 1},              // within: as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Zoom " << c.zoom << ", text size " << c.textSize);
        // The store is reset so each case reads only its own file.
        EasyPrefs::resetForTest();
        const QByteArray file = QByteArray("Zoom\n") + c.zoom + "\nprefeBookTextSize\n" + c.textSize +
                                "\nThumbShadowDistance\n" + c.shadow + "\nThumbSpacingHorizontal\n" +
                                c.spacing + "\nThumbSpacingVertical\n" + c.spacing + "\n";
        load(file);
        ReadAllPrefs();
        EXPECT_EQ(prefZoom, c.zoomRead);
        EXPECT_EQ(grid().Zoom(), c.zoomRead);
        EXPECT_EQ(prefeBookTextSize, c.textSizeRead);
        EXPECT_EQ(grid().ThumbShadowDistance(), c.shadowRead);
        EXPECT_EQ(grid().ThumbSpacingHorizontal(), c.spacingRead);
        EXPECT_EQ(grid().ThumbSpacingVertical(), c.spacingRead);

        WriteAllPrefs();
        // The unchanged values keep their original text, e.g. "1e12" stays as written and is not
        // replaced by 40.
        EXPECT_TRUE(fileBytes().startsWith(file)) << "a value the user left alone keeps its text";

        prefZoom = 150; // the user moves the size slider
        WriteAllPrefs();
        const QStringList lines = fileLines();
        // Only Zoom gets new text; the text size after it still holds the case's original string.
        EXPECT_EQ(lines.mid(0, 4), QStringList({"Zoom", "150", "prefeBookTextSize", c.textSize}));
    }
}
