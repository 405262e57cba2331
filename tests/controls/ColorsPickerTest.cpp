/*
 * Drives a shown ColorsPicker with mouse and key events sent straight to it and checks the colours
 * it keeps, the Changed signals it raises and the colour dialog requests it makes. The fixture's
 * well() builds a fresh widget for each case, so a loop's cases never share one, and
 * ColorDialogGuard stands in for the dialog, recording each request and answering with a set
 * colour or with none. Layout is checked on a grab of the widget, and the hit tests fix, pixel by
 * pixel, which cell, swatch, add or remove button a point belongs to.
 */
#include "controls/ColorsPicker.h"

#include "ColorDialogGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
// The dialog's answer, unlike the three well colours, so a chosen colour shows wherever it lands.
const QColor kChosen(12, 34, 56);

// A shown well of the given size and mode, opened like a window opens it, with the colour dialog
// replaced by one that records each request and answers with the test's colour (or cancels).
class ColorsPickerTest : public ::testing::Test
{
protected:
    // Event_Open comes first because it resets the well to multi mode with one black colour, as
    // the open test shows; mode and colours set after it are the ones kept. Exposing and
    // repainting before returning gives the cells a drawing that cellLefts reports, and the spy is
    // made last so the setup's own calls are not counted.
    ColorsPicker& well(QSize size, bool multi, const QList<QColor>& colours)
    {
        m_well = std::make_unique<ColorsPicker>();
        m_well->resize(size);
        m_well->Event_Open();
        m_well->AllowMultipleColors(multi);
        m_well->SetColors(colours);
        m_well->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_well.get()));
        m_well->repaint();
        changed = std::make_unique<QSignalSpy>(m_well.get(), &ColorsPicker::Changed);
        return *m_well;
    }

    // Mirrors what Qt reports for a left-button gesture: press and moves hold the left button, the
    // release holds none; press and release name the left button, a move names none, so a move
    // between them reads as a drag.
    void send(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_well->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(m_well.get(), &event);
    }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at); }
    void move(QPoint at) { send(QEvent::MouseMove, at); }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, at, modifiers);
    }
    void click(QPoint at)
    {
        press(at);
        release(at);
    }
    // Changed signals since the current well was built.
    int changes() const { return static_cast<int>(changed->count()); }

    // asked and answer refer into this guard, so a test may set answer to nullopt to make the
    // dialog cancel.
    ColorDialogGuard dialog{kChosen};
    std::optional<QColor>& answer = dialog.answer;
    std::vector<ColorDialogGuard::Asked>& asked = dialog.asked;
    std::unique_ptr<QSignalSpy> changed;
    // Members are destroyed in reverse order, so the widget goes before the spy and the dialog
    // guard.
    std::unique_ptr<ColorsPicker> m_well;
};

} // namespace

TEST_F(ColorsPickerTest, CellsAndSwatchesSitWhereTheirWidthsPutThem)
{
    struct Span
    {
        int from, to; // inclusive
        QColor colour;
    };
    struct Case
    {
        QSize size;
        bool multi;
        QList<QColor> colours;
        QList<int> lefts;
        std::vector<Span> spans; // along the row y = height - 5, below the remove buttons
    };
    // Single mode shows one swatch from x 3 to width - 4 whatever the count. Multi cells are 29
    // wide from x 11: lefts 11, 40, 69, each swatch running from left + 3 to the next left, so
    // 14..40, 43..69 and 72..98 in a 102 wide well.
    const Case cases[] = {
        {{53, 21}, false, {kRed}, {0}, {{3, 49, kRed}}},
        {{53, 21}, false, {kRed, kGreen, kBlue}, {0}, {{3, 49, kRed}}}, // only the first is shown
        {{102, 21},
         true,
         {kRed, kGreen, kBlue},
         {11, 40, 69},
         {{14, 40, kRed}, {43, 69, kGreen}, {72, 98, kBlue}}},
        {{102, 21}, true, {kRed}, {11}, {{14, 98, kRed}}},
    };
    for (const Case& c : cases) {
        ColorsPicker& w = well(c.size, c.multi, c.colours);
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " with "
                                        << c.colours.size() << (c.multi ? " multi" : " single"));
        EXPECT_EQ(w.cellLefts(), c.lefts);
        const QImage shot = w.grab().toImage();
        // For a height of 21 this is row 16, past the remove buttons that answer only below y 14.
        const int y = c.size.height() - 5;
        for (const Span& s : c.spans) {
            // The pixels just outside each span differ from its colour, so the span is exact and
            // not merely inside a larger one.
            EXPECT_NE(shot.pixelColor(s.from - 1, y), s.colour) << "left of " << s.from;
            for (int x = s.from; x <= s.to; ++x)
                EXPECT_EQ(shot.pixelColor(x, y), s.colour) << "x " << x;
            EXPECT_NE(shot.pixelColor(s.to + 1, y), s.colour) << "right of " << s.to;
        }
        // Top and bottom margins of 3 pixels inside the frame.
        const int x = c.spans.front().from + 12;
        // With height 21 the swatch covers rows 3 to 17; rows 2 and 18 are margin.
        EXPECT_NE(shot.pixelColor(x, 2), c.spans.front().colour);
        EXPECT_EQ(shot.pixelColor(x, 3), c.spans.front().colour);
        EXPECT_EQ(shot.pixelColor(x, c.size.height() - 4), c.spans.front().colour);
        EXPECT_NE(shot.pixelColor(x, c.size.height() - 3), c.spans.front().colour);
        EXPECT_EQ(w.GetColors(), c.colours);
    }
}

TEST_F(ColorsPickerTest, OpensInMultiColourModeWithOneBlackColourAndTakesFocusOnlyInSingleMode)
{
    ColorsPicker w;
    QSignalSpy opened(&w, &ColorsPicker::Open);
    // Opening emits Open once and leaves multi mode with one black colour and no focus; single
    // mode takes strong focus.
    w.Event_Open();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(w.AllowMultipleColors());
    EXPECT_EQ(w.GetColors(), QList<QColor>({QColor(0, 0, 0)}));
    EXPECT_EQ(w.focusPolicy(), Qt::NoFocus);
    w.AllowMultipleColors(false);
    EXPECT_EQ(w.focusPolicy(), Qt::StrongFocus);
    // Setting the mode it already has leaves the focus policy as it is.
    w.AllowMultipleColors(false);
    EXPECT_EQ(w.focusPolicy(), Qt::StrongFocus);
    w.AllowMultipleColors(true);
    EXPECT_EQ(w.focusPolicy(), Qt::NoFocus);
}

TEST_F(ColorsPickerTest, SetColorsKeepsAtLeastOneColourAndReportsNothing)
{
    ColorsPicker& w = well({102, 21}, true, {kRed, kGreen});
    // An empty list still leaves one colour, black.
    w.SetColors(QList<QColor>());
    EXPECT_EQ(w.GetColors(), QList<QColor>({QColor(0, 0, 0)}));
    EXPECT_EQ(w.GetColor(), QColor(0, 0, 0));
    w.SetColors({kBlue, kRed});
    EXPECT_EQ(w.ColorCount(), 2);
    EXPECT_EQ(w.GetColor(), kBlue);
    // GetColors gives a separate list: changing it leaves the well's first colour blue.
    QList<QColor> copy = w.GetColors();
    copy[0] = kGreen;
    EXPECT_EQ(w.GetColor(), kBlue);
    // Neither SetColors call raised Changed.
    EXPECT_EQ(changes(), 0);
}

TEST_F(ColorsPickerTest, SingleColourWellOpensTheDialogOnAClickReleasedInside)
{
    struct Case
    {
        const char* what;
        std::vector<QPoint> path; // press, moves, release
        bool asks;
    };
    // A release anywhere inside opens the dialog, x 53 included, while a press at x 0 opens
    // nothing; a drag that ends outside asks nothing, but one that comes back in and releases
    // inside does.
    const Case cases[] = {
        {"click", {{10, 10}, {10, 10}}, true},
        {"released elsewhere inside", {{10, 10}, {30, 12}, {30, 12}}, true},
        {"released on the right edge", {{10, 10}, {53, 12}, {53, 12}}, true},
        {"dragged out and released outside", {{10, 10}, {60, 12}, {60, 12}}, false},
        {"dragged out and back in", {{10, 10}, {60, 12}, {20, 12}, {20, 12}}, true},
        {"click on the left edge", {{0, 10}, {0, 10}}, false},
    };
    for (const Case& c : cases) {
        ColorsPicker& w = well({53, 21}, false, {kRed});
        asked.clear();
        press(c.path.front());
        // Only the points between the first and the last are moves; a two-point click sends none.
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            move(c.path[i]);
        release(c.path.back());
        // ASSERT so that asked[0] is not read when no request was made.
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u) << c.what;
        EXPECT_EQ(changes(), c.asks ? 1 : 0) << c.what;
        EXPECT_EQ(w.GetColor(), c.asks ? kChosen : kRed) << c.what;
        if (c.asks) {
            EXPECT_EQ(asked[0].prompt, "Select a new color");
            EXPECT_EQ(asked[0].initial, kRed);
        }
    }
}

TEST_F(ColorsPickerTest, ACancelledDialogChangesNothingAndTheSameColourStillCounts)
{
    ColorsPicker& w = well({53, 21}, false, {kRed});
    answer = std::nullopt;
    click({10, 10});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(changes(), 0);
    EXPECT_EQ(w.GetColor(), kRed);

    // Choosing the colour already held still counts as a change: one Changed signal.
    answer = kRed;
    click({10, 10});
    EXPECT_EQ(changes(), 1);
}

TEST_F(ColorsPickerTest, SpaceReturnAndEnterOpenTheDialogOnlyInSingleColourMode)
{
    struct Case
    {
        bool multi;
        Qt::Key key;
        bool asks;
    };
    const Case cases[] = {
        {false, Qt::Key_Space, true}, {false, Qt::Key_Return, true}, {false, Qt::Key_Enter, true},
        {false, Qt::Key_A, false},    {true, Qt::Key_Space, false},  {true, Qt::Key_Return, false},
    };
    for (const Case& c : cases) {
        ColorsPicker& w = well({53, 21}, c.multi, {kRed});
        asked.clear();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(&w, &key);
        // The key event is accepted only when it opened the dialog, so a multi-mode well or
        // another key leaves it for the parent.
        EXPECT_EQ(key.isAccepted(), c.asks) << c.key << (c.multi ? " multi" : " single");
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u) << c.key;
        EXPECT_EQ(changes(), c.asks ? 1 : 0) << c.key;
        if (c.asks) {
            EXPECT_EQ(w.GetColor(), kChosen);
        }
    }
}

TEST_F(ColorsPickerTest, AddButtonAppendsAChosenColourUnlessTheWindowHandlesIt)
{
    // The button spans 5 < y < 17 in a 21 pixel high well; the whole column left of the frame
    // belongs to it and starts nothing else.
    struct Case
    {
        QPoint at;
        bool handled; // the window's AddColor answers true
        bool asks;
    };
    // At x 5 the button answers for y 6 and 16 but not 5 or 17; (10, 10) lies left of the first
    // cell at 11, so it is the button too. With the window handling it, no dialog and no change
    // follow.
    const Case cases[] = {
        {{5, 6}, false, true},   {{5, 16}, false, true},  {{5, 5}, false, false},
        {{5, 17}, false, false}, {{10, 10}, false, true}, {{5, 10}, true, false},
    };
    for (const Case& c : cases) {
        ColorsPicker& w = well({102, 21}, true, {kRed});
        int raised = 0;
        w.AddColor = [&] {
            ++raised;
            return c.handled;
        };
        asked.clear();
        press(c.at);
        release(c.at);
        // AddColor is raised once for each press on the button, whether the window handles it or
        // the well then asks for a colour.
        const bool onButton = c.asks || c.handled;
        EXPECT_EQ(raised, onButton ? 1 : 0) << c.at.x() << "," << c.at.y();
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(changes(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(asked[0].prompt, "Add a new color");
            EXPECT_EQ(asked[0].initial, QColor(0, 0, 0));
            EXPECT_EQ(w.GetColors(), QList<QColor>({kRed, kChosen}));
        } else {
            EXPECT_EQ(w.GetColors(), QList<QColor>({kRed}));
        }
    }
}

TEST_F(ColorsPickerTest, RemoveButtonsTakeTheirColourOutUnlessTheWindowHandlesIt)
{
    // Cells at 11, 40 and 69: a remove button answers for left < x < left + 13 and y < 14.
    struct Case
    {
        QPoint at;
        bool handled;
        QList<QColor> after;
        int changes;
    };
    // Cells start at 11, 40 and 69, so (45, 5) removes index 1 and (12, 13) index 0; x 53 is not
    // below 40 + 13, and y 14 is not below 14, so those two remove nothing.
    const Case cases[] = {
        {{45, 5}, false, {kRed, kBlue}, 1},
        {{12, 13}, false, {kGreen, kBlue}, 1},
        {{45, 5}, true, {kRed, kGreen, kBlue}, 0},
        {{53, 5}, false, {kRed, kGreen, kBlue}, 0},  // right of the button: a press on the swatch
        {{45, 14}, false, {kRed, kGreen, kBlue}, 0}, // below the button
    };
    for (const Case& c : cases) {
        ColorsPicker& w = well({102, 21}, true, {kRed, kGreen, kBlue});
        int raisedFor = -1;
        w.RemoveColor = [&](int index) {
            raisedFor = index;
            return c.handled;
        };
        press(c.at);
        // The release lands one pixel below the press, still on the button for (45, 5), and below
        // it for (45, 14).
        move(c.at + QPoint(0, 1));
        release(c.at + QPoint(0, 1));
        EXPECT_EQ(w.GetColors(), c.after) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(changes(), c.changes) << c.at.x() << "," << c.at.y();
        EXPECT_TRUE(asked.empty());
    }
    // One colour has no remove button: the press is on the swatch.
    ColorsPicker& w = well({102, 21}, true, {kRed});
    // With one colour there is no remove button, so (15, 5) opens the dialog and its answer
    // replaces red.
    click({15, 5});
    EXPECT_EQ(w.GetColors(), QList<QColor>({kChosen}));
}

TEST_F(ColorsPickerTest, DraggingASwatchMovesItOrCopiesItWithAlt)
{
    struct Case
    {
        QPoint from, to;
        Qt::KeyboardModifiers modifiers;
        QList<QColor> after;
        int changes;
    };
    // A move takes the swatch to the cell under the drop; with Alt the dragged colour replaces the
    // one there and the count stays 3. x 40 is still red's cell and x 41 green's, a drop past the
    // end goes last, one over the add button goes first, and a press at x 11 picks up no swatch.
    const Case cases[] = {
        {{30, 15}, {80, 15}, Qt::NoModifier, {kGreen, kBlue, kRed}, 1},
        {{80, 15}, {30, 15}, Qt::NoModifier, {kBlue, kRed, kGreen}, 1},
        {{30, 15}, {80, 15}, Qt::AltModifier, {kRed, kGreen, kRed}, 1},
        {{30, 15}, {35, 16}, Qt::NoModifier, {kRed, kGreen, kBlue}, 0},  // back on itself
        {{30, 15}, {200, 40}, Qt::NoModifier, {kGreen, kBlue, kRed}, 1}, // far right: the last
        {{80, 15}, {3, 10}, Qt::NoModifier, {kBlue, kRed, kGreen}, 1},   // over the add button
        {{30, 15}, {40, 15}, Qt::NoModifier, {kRed, kGreen, kBlue}, 0},  // a boundary is its left cell's
        {{30, 15}, {41, 15}, Qt::NoModifier, {kGreen, kRed, kBlue}, 1},
        {{11, 15}, {80, 15}, Qt::NoModifier, {kRed, kGreen, kBlue}, 0}, // no swatch picked up
    };
    for (const Case& c : cases) {
        ColorsPicker& w = well({102, 21}, true, {kRed, kGreen, kBlue});
        press(c.from);
        // The drag passes a point between press and drop before reaching the drop.
        move((c.from + c.to) / 2);
        move(c.to);
        release(c.to, c.modifiers);
        EXPECT_EQ(w.GetColors(), c.after) << c.from.x() << " to " << c.to.x();
        EXPECT_EQ(changes(), c.changes) << c.from.x() << " to " << c.to.x();
        EXPECT_TRUE(asked.empty());
    }
}

TEST_F(ColorsPickerTest, APressOnACellBoundaryBelongsToTheCellOnItsLeft)
{
    ColorsPicker& w = well({102, 21}, true, {kRed, kGreen, kBlue});
    // x 40 is the last column of the first cell, so the dialog opens for red and its answer
    // replaces red.
    click({40, 15});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initial, kRed);
    EXPECT_EQ(w.GetColors(), QList<QColor>({kChosen, kGreen, kBlue}));
}

TEST_F(ColorsPickerTest, CellsOfAnOutdatedDrawingAreRedrawnBeforeAPressIsTested)
{
    ColorsPicker& w = well({102, 21}, true, {kRed, kGreen, kBlue});
    w.SetColors({kRed});
    // x 80 was the blue cell of the three-colour drawing; the cells are worked out afresh before
    // the press is tested, so it lands on the only swatch, which now spans from 14 to 98.
    click({80, 15});
    EXPECT_EQ(w.cellLefts(), QList<int>({11}));
    EXPECT_EQ(w.GetColors(), QList<QColor>({kChosen}));
}
