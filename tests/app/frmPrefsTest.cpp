/*
 * Drives the Preferences window against the library window's thumbnail grid and the modPrefs
 * globals, with preferences read from a file whose bytes each test supplies. open() resets the
 * preference store, loads the bytes, reads every preference and takes the window. Controls are
 * then found by object name and changed as a user would change them. Each test checks which
 * changes reach the grid, the globals and the file at once and which wait until the window closes.
 * TearDown closes the window, delivers deferred deletes and deletes the library window, so each
 * test starts with new instances.
 */
#include "ColorDialogGuard.h"
#include "PrefsFixture.h"

#include "app/frmPrefs.h"
#include "app/modPrefs.h"
#include "controls/ColorsPicker.h"
#include "controls/TolThumbnailView.h"
#include "controls/UpDownArrows.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace modPrefs;

namespace {

// Each call goes through frmMain::instance(), so it reaches whichever library window exists at
// that moment, including one made after an earlier one was deleted.
TolThumbnailView& grid()
{
    return *frmMain::instance()->theThumbnailView;
}

// The Preferences window over a library window whose look and globals were read from a
// preferences file of the test's own, with the colour dialog answering the test's colour.
class frmPrefsTest : public PrefsFixture
{
protected:
    // The window closes while the library window still exists, because closing writes the file,
    // which includes the grid's settings.
    void TearDown() override
    {
        if (m_window)
            m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (frmMain::exists())
            delete frmMain::instance();
        PrefsFixture::TearDown();
    }

    frmPrefs& open(const QByteArray& file = {})
    {
        // The store is reset before loading, so a test that opens several times, like the
        // text-size loop, reads only the bytes given this time.
        EasyPrefs::resetForTest();
        load(file);
        ReadAllPrefs();
        // The window is taken only after ReadAllPrefs, so its controls start from the values just
        // read.
        return reopen();
    }
    frmPrefs& reopen()
    {
        m_window = frmPrefs::instance();
        return *m_window;
    }
    // After this the QPointer is null, so reopen() must run before control() is used again.
    void closeAndForget()
    {
        m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T> T& control(const char* name)
    {
        // EXPECT_NE rather than ASSERT_NE, since gtest's ASSERT macros can only be used in
        // functions returning void.
        T* found = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // A click on a colour well shown in the window.
    void pick(const char* well, QColor colour)
    {
        // The window must be shown and exposed before the click, or the mouse event has no
        // on-screen widget to reach.
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_colourDialog.answer = colour;
        // The answer is set before the click, which opens the colour dialog; (26,10) lies inside
        // the 53×21 well.
        QTest::mouseClick(&control<ColorsPicker>(well), Qt::LeftButton, {}, QPoint(26, 10));
    }
    // The value line after the key's line in the preferences file; null when the key is missing.
    QString valueOf(const char* key) const
    {
        const QStringList lines = fileLines();
        const qsizetype at = lines.indexOf(QLatin1String(key));
        // For lines {"Zoom","150"}, valueOf("Zoom") gives "150"; a key on the last line, with no
        // value after it, gives a null string too.
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1] : QString();
    }
    // The user moving a slider: every position it passes is reported.
    void slide(const char* slider, int value) { control<QSlider>(slider).setValue(value); }

    ColorDialogGuard m_colourDialog;
    // A QPointer turns null when the window is destroyed, which TearDown's check relies on.
    QPointer<frmPrefs> m_window;
};

} // namespace

TEST_F(frmPrefsTest, WindowAndEveryControlSitAtTheirPlaces)
{
    struct Place
    {
        const char* name;
        const char* container;
        // Positions are in window coordinates even for controls inside a group box, which is why
        // mapTo is used below.
        QRect rect; // in the window's content area
        const char* text;
    };
    const Place places[] = {
        {"GroupBox3", "", {475, 124, 230, 127}, "eBook Reader Options"},
        {"StaticText10", "GroupBox3", {498, 151, 116, 20}, "Background Color"},
        {"colReaderTextBack", "GroupBox3", {632, 151, 53, 21}, nullptr},
        {"StaticText11", "GroupBox3", {498, 184, 116, 20}, "Text Color"},
        {"colReaderTextFontColor", "GroupBox3", {632, 184, 53, 21}, nullptr},
        {"arrowsFontSize", "GroupBox3", {672, 215, 13, 23}, nullptr},
        {"lbleBookFontSize", "GroupBox3", {632, 217, 35, 20}, "13"},
        {"StaticText13", "GroupBox3", {498, 217, 100, 20}, "Text Size"},
        {"GroupBox1", "", {20, 14, 443, 217}, "Book Thumbnail Options"},
        {"slidZoom", "GroupBox1", {43, 63, 187, 16}, nullptr},
        {"StaticText1", "GroupBox1", {43, 38, 100, 20}, "Thumbnail Size"},
        {"StaticText2", "GroupBox1", {43, 91, 116, 20}, "Background Color"},
        {"colBack", "GroupBox1", {177, 91, 53, 21}, nullptr},
        {"StaticText3", "GroupBox1", {43, 124, 116, 20}, "Text Color"},
        {"colText", "GroupBox1", {177, 124, 53, 21}, nullptr},
        {"StaticText4", "GroupBox1", {43, 157, 116, 20}, "Selection Color"},
        {"colSelection", "GroupBox1", {177, 157, 53, 21}, nullptr},
        {"colSelectionText", "GroupBox1", {177, 190, 53, 21}, nullptr},
        {"StaticText5", "GroupBox1", {43, 190, 122, 20}, "Selected Text Color"},
        {"chkShadow", "GroupBox1", {252, 38, 198, 20}, "Thumbnails Have Shadows"},
        {"colShadow", "GroupBox1", {386, 70, 53, 21}, nullptr},
        {"StaticText6", "GroupBox1", {252, 70, 122, 20}, "Shadow Color"},
        {"StaticText7", "GroupBox1", {252, 102, 100, 20}, "Shadow Offset"},
        {"slidShadowOffset", "GroupBox1", {252, 127, 187, 16}, nullptr},
        {"slidSpacingHor", "GroupBox1", {252, 182, 187, 16}, nullptr},
        {"StaticText8", "GroupBox1", {252, 157, 161, 20}, "Thumbnail Spacing"},
        {"PushButton1", "", {625, 263, 80, 28}, "OK"},
        {"GroupBox2", "", {475, 14, 230, 97}, "Comic Reader Options"},
        {"StaticText9", "GroupBox2", {498, 42, 116, 20}, "Background Color"},
        {"colReaderBAck", "GroupBox2", {632, 42, 53, 21}, nullptr},
        {"CheckBox1", "GroupBox2", {498, 75, 197, 20}, "Auto-Bookmark Comics"},
        {"chkCollectionStyle", "", {43, 243, 180, 20}, "Custom Collection Style"},
    };
    frmPrefs& window = open();
    EXPECT_EQ(window.windowTitle(), "Preferences");
    EXPECT_EQ(window.minimumSize(), QSize(741, 311));
    EXPECT_EQ(window.maximumSize(), QSize(741, 311));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.isModal());
    // findChildren counts the group boxes' children too, as it searches recursively.
    EXPECT_EQ(window.findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively).size(), 32 + 2)
        << "32 controls, plus the arrows' two buttons";

    for (const Place& p : places) {
        QWidget& c = control<QWidget>(p.name);
        EXPECT_EQ(QRect(c.mapTo(&window, QPoint(0, 0)), c.size()), p.rect) << p.name;
        // An empty container expects the window itself as parent, whose object name is empty.
        EXPECT_EQ(c.parentWidget()->objectName(), QLatin1String(p.container)) << p.name;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(&c))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(&c))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(&c))
            text = box->title();
        // A null expected text compares equal to the empty text read from wells, sliders and
        // arrows.
        EXPECT_EQ(text, QLatin1String(p.text)) << p.name;
    }
    EXPECT_TRUE(control<QLabel>("lbleBookFontSize").alignment().testFlag(Qt::AlignRight));
    EXPECT_FALSE(control<QPushButton>("PushButton1").isDefault());
    for (const char* slider : {"slidZoom", "slidShadowOffset", "slidSpacingHor"}) {
        EXPECT_EQ(control<QSlider>(slider).pageStep(), 20) << slider;
        EXPECT_TRUE(control<QSlider>(slider).hasTracking()) << slider;
    }
    // The zoom slider runs 1 to 5, one position per thumbnail size; the spacing slider's maximum
    // of 25 matches the range spacing is read into.
    EXPECT_EQ(control<QSlider>("slidZoom").maximum(), 5);
    EXPECT_EQ(control<QSlider>("slidSpacingHor").maximum(), 25);
}

TEST_F(frmPrefsTest, TabGoesThroughTheContainersInTheirOrder)
{
    frmPrefs& window = open();
    QStringList order;
    QWidget* w = &control<QWidget>("PushButton1");
    // The walk starts and stops at the OK button and keeps only widgets that take Tab focus; the
    // 40-entry cap ends the loop if the chain never returns to the button.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != &control<QWidget>("PushButton1") && order.size() < 40);
    EXPECT_EQ(order, QStringList({"PushButton1", "slidZoom", "colBack", "colText", "colSelection",
                                  "colSelectionText", "chkShadow", "colShadow", "slidShadowOffset",
                                  "slidSpacingHor", "colReaderBAck", "CheckBox1", "chkCollectionStyle",
                                  "colReaderTextBack", "colReaderTextFontColor"}));
    (void)window;
}

TEST_F(frmPrefsTest, OpeningShowsEveryCurrentValueAndChangesNothing)
{
    const QByteArray file =
        "Zoom\n150\nprefAutoBookmark\nfalse\nprefReaderBGColor\n1,2,3\n"
        "prefUseCustomCollection\nfalse\nThumbBackGroundColor\n4,5,6\nThumbTextColor\n7,8,9\n"
        "ThumbSelectionColor\n10,11,12\nThumbSelectionTextColor\n13,14,15\n"
        "ThumbShadowColor\n16,17,18\nThumbShadowDistance\n7\nThumbSpacingHorizontal\n4\n"
        "ThumbSpacingVertical\n9\nDrawThumbShadow\ntrue\nprefeBookGBColor\n19,20,21\n"
        "prefeBookTextColor\n22,23,24\nprefeBookTextSize\n35\n";
    open(file);
    // A render count taken before any check, so the end of the test can show that opening redrew
    // nothing.
    const int renders = grid().renderCount();

    // 150 is the fourth of the sizes 50, 100, 128, 150, 200, so the slider shows 4.
    EXPECT_EQ(control<QSlider>("slidZoom").value(), 4);
    EXPECT_FALSE(control<QCheckBox>("CheckBox1").isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkCollectionStyle").isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkShadow").isChecked());
    EXPECT_EQ(control<QSlider>("slidShadowOffset").value(), 7);
    EXPECT_EQ(control<QSlider>("slidSpacingHor").value(), 4);
    EXPECT_EQ(control<QLabel>("lbleBookFontSize").text(), "35");
    const std::pair<const char*, QColor> wells[] = {
        {"colReaderBAck", {1, 2, 3}},
        {"colBack", {4, 5, 6}},
        {"colText", {7, 8, 9}},
        {"colSelection", {10, 11, 12}},
        {"colSelectionText", {13, 14, 15}},
        {"colShadow", {16, 17, 18}},
        {"colReaderTextBack", {19, 20, 21}},
        {"colReaderTextFontColor", {22, 23, 24}},
    };
    for (const auto& [name, colour] : wells) {
        ColorsPicker& well = control<ColorsPicker>(name);
        // Each well holds exactly one colour, the one read from the file.
        EXPECT_EQ(well.GetColors(), QList<QColor>({colour})) << name;
        EXPECT_FALSE(well.AllowMultipleColors()) << name;
        EXPECT_EQ(well.focusPolicy(), Qt::StrongFocus) << name;
    }

    EXPECT_EQ(grid().renderCount(), renders);
    // Vertical spacing keeps its 9 although the window has only a horizontal spacing slider.
    EXPECT_EQ(grid().ThumbSpacingVertical(), 9);
    EXPECT_EQ(prefZoom, 150);
    EXPECT_EQ(prefeBookTextSize, 35);
    EXPECT_FALSE(prefAutoBookmark);
    // The file still holds the exact bytes that were loaded.
    EXPECT_EQ(fileBytes(), file) << "opening writes nothing";
}

TEST_F(frmPrefsTest, EveryColourWellStoresItsColourAtOnce)
{
    struct Case
    {
        const char* well;
        std::function<QColor()> target;
    };
    const Case cases[] = {
        {"colBack", [] { return grid().BackGroundColor(); }},
        {"colText", [] { return grid().TextColor(); }},
        {"colSelection", [] { return grid().SelectionColor(); }},
        {"colSelectionText", [] { return grid().SelectionTextColor(); }},
        {"colShadow", [] { return grid().ThumbShadowColor(); }},
        {"colReaderBAck", [] { return prefReaderBGColor; }},
        {"colReaderTextBack", [] { return prefeBookGBColor; }},
        {"colReaderTextFontColor", [] { return prefeBookTextColor; }},
    };
    open();
    int n = 0;
    for (const Case& c : cases) {
        // Each well gets its own colour, e.g. the third gets (102, 50, 198), so a well writing to
        // the wrong target shows up.
        const QColor colour(100 + n, 50, 200 - n);
        ++n;
        pick(c.well, colour);
        EXPECT_EQ(c.target(), colour) << c.well;
        EXPECT_EQ(control<ColorsPicker>(c.well).GetColor(), colour) << c.well;
    }
    // The file was empty at open and nothing has written it yet.
    EXPECT_EQ(fileBytes(), QByteArray()) << "colours reach the file when the window closes";
}

TEST_F(frmPrefsTest, ThumbnailSizeSliderSetsTheGridAndTheGlobalTogether)
{
    open();
    // With no Zoom key the default of 100 applies, the second size, so the slider shows 2.
    EXPECT_EQ(control<QSlider>("slidZoom").value(), 2);
    const int zooms[] = {50, 100, 128, 150, 200};
    // Positions 1 to 5 give 50, 100, 128, 150 and 200; the grid and prefZoom must agree at every
    // step.
    for (int position = 1; position <= 5; ++position) {
        slide("slidZoom", position);
        EXPECT_EQ(grid().Zoom(), zooms[position - 1]) << position;
        EXPECT_EQ(prefZoom, zooms[position - 1]) << position;
    }
    slide("slidZoom", 4);
    closeAndForget();
    // The new window takes its slider position from prefZoom, which the last slide set to 150.
    reopen();
    EXPECT_EQ(control<QSlider>("slidZoom").value(), 4);
}

TEST_F(frmPrefsTest, ASizeNoPositionStandsForStaysUntilTheSliderMoves)
{
    open("Zoom\n75\n");
    // 75 is none of the five sizes; the slider rests at 2, but the grid keeps 75 until the slider
    // is moved.
    EXPECT_EQ(control<QSlider>("slidZoom").value(), 2);
    EXPECT_EQ(grid().Zoom(), 75);
    slide("slidZoom", 1);
    EXPECT_EQ(grid().Zoom(), 50);
    slide("slidZoom", 2);
    // Moving back to position 2 sets 100, so the 75 read from the file is gone.
    EXPECT_EQ(grid().Zoom(), 100);
}

TEST_F(frmPrefsTest, TextSizeArrowsKeepTheSizeWithinFiveToForty)
{
    struct Case
    {
        int start;
        bool up;
        int after;
    };
    // Sizes outside 5 to 40 are clamped when read, e.g. 45 becomes 40 so up stays at 40 and down
    // gives 39, and 3 becomes 5 so up gives 6.
    const Case cases[] = {
        {13, true, 14}, {13, false, 12}, {40, true, 40},  {40, false, 39}, {5, false, 5},
        {5, true, 6},   {45, true, 40},  {45, false, 39}, {3, false, 5},   {3, true, 6}, // read into range
    };
    for (const Case& c : cases) {
        // Each case opens a new window on a file holding only its starting size.
        open(QByteArray("prefeBookTextSize\n") + QByteArray::number(c.start) + "\n");
        UpDownArrows& arrows = control<UpDownArrows>("arrowsFontSize");
        (c.up ? arrows.upButton() : arrows.downButton())->click();
        EXPECT_EQ(prefeBookTextSize, c.after) << c.start << (c.up ? " up" : " down");
        EXPECT_EQ(control<QLabel>("lbleBookFontSize").text(), QString::number(c.after)) << c.start;
        closeAndForget();
    }
}

TEST_F(frmPrefsTest, ShadowAndSpacingControlsMoveTheGrid)
{
    open("ThumbSpacingHorizontal\n4\nThumbSpacingVertical\n9\n");
    slide("slidSpacingHor", 7);
    EXPECT_EQ(grid().ThumbSpacingHorizontal(), 7);
    // The one spacing slider sets both spacings, so the vertical 9 from the file also becomes 7.
    EXPECT_EQ(grid().ThumbSpacingVertical(), 7);
    slide("slidShadowOffset", 12);
    EXPECT_EQ(grid().ThumbShadowDistance(), 12);
    // The file has no DrawThumbShadow, so shadows start off and each checkbox click toggles them.
    EXPECT_FALSE(grid().DrawThumbShadow());
    control<QCheckBox>("chkShadow").click();
    EXPECT_TRUE(grid().DrawThumbShadow());
    control<QCheckBox>("chkShadow").click();
    EXPECT_FALSE(grid().DrawThumbShadow());
}

TEST_F(frmPrefsTest, AutoBookmarkIsWrittenAtOnceAndCollectionStyleAtClose)
{
    open();
    control<QCheckBox>("CheckBox1").click();
    // The default is true, so one click turns the global false.
    EXPECT_FALSE(prefAutoBookmark);
    const QStringList written = fileLines();
    // 34 lines are the 17 keys with their values, written at once by the checkbox click.
    ASSERT_EQ(written.size(), 34);
    EXPECT_EQ(valueOf("prefAutoBookmark"), "false");

    control<QCheckBox>("chkCollectionStyle").click();
    // The global follows the click from its default true, yet the file lines stay as they were.
    EXPECT_FALSE(prefUseCustomCollection);
    EXPECT_EQ(fileLines(), written) << "the list's style waits for the window to close";
    closeAndForget();
    EXPECT_EQ(valueOf("prefUseCustomCollection"), "false");
}

TEST_F(frmPrefsTest, OkWritesTheFileAndClosesTheWindow)
{
    open();
    slide("slidZoom", 3);
    pick("colSelection", QColor(1, 2, 3));
    pick("colReaderBAck", QColor(4, 5, 6));
    control<UpDownArrows>("arrowsFontSize").upButton()->click();
    control<QPushButton>("PushButton1").click();

    // Ok both closed the window and wrote the file checked below.
    EXPECT_FALSE(m_window->isVisible());
    // The whole file, every key in its order, holds the window's changes.
    ASSERT_EQ(fileLines().size(), 34);
    // Position 3 gives 128, the arrow lifts the default size 13 to 14, and the untouched keys keep
    // their defaults.
    const std::pair<const char*, const char*> written[] = {
        {"prefFirstRun", "false"},        {"Zoom", "128"},
        {"prefReaderBGColor", "4,5,6"},   {"ThumbBackGroundColor", "0,0,0"},
        {"ThumbSelectionColor", "1,2,3"}, {"ThumbSpacingVertical", "2"},
        {"prefeBookTextSize", "14"},
    };
    for (const auto& [key, value] : written)
        EXPECT_EQ(valueOf(key), value) << key;

    // The next Preferences command makes a new window with the values as they are now.
    frmPrefs* next = frmPrefs::instance();
    // The old window was closed, so the accessor made a new one.
    EXPECT_NE(next, m_window.data());
    m_window = next;
    EXPECT_EQ(control<QSlider>("slidZoom").value(), 3);
    EXPECT_EQ(control<ColorsPicker>("colSelection").GetColor(), QColor(1, 2, 3));
}

TEST_F(frmPrefsTest, TheCloseBoxWritesTheFileAndThereIsOneWindowAtATime)
{
    frmPrefs& window = open();
    EXPECT_EQ(frmPrefs::instance(), &window);
    pick("colBack", QColor(9, 9, 9));
    window.close();
    // Closing by the close box writes the picked colour, the same as OK does.
    EXPECT_EQ(valueOf("ThumbBackGroundColor"), "9,9,9");
    EXPECT_EQ(grid().BackGroundColor(), QColor(9, 9, 9));
}
