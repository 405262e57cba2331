/*
 * Tests TolDBCanvas. It paints through its onPaint callback straight onto the widget, over a
 * backdrop image. Redraw repaints while Refresh queues no paint. A release is reported only after
 * onMouseDown claimed the press. Contextual clicks are judged per platform.
 */
#include "controls/TolDBCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct ShownCanvas
{
    // The canvas is shown and exposed, and the pending paints are processed; only then is the
    // counter zeroed, so each test counts only the paints it causes.
    ShownCanvas()
    {
        canvas.resize(40, 30);
        canvas.onPaint = [this](QPainter& g) {
            ++paints;
            device = g.device();
            // The callback paints only the 10 x 10 top-left square; everything else must come from
            // the backdrop.
            g.fillRect(0, 0, 10, 10, Qt::red);
        };
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        QApplication::processEvents();
        paints = 0;
    }
    TolDBCanvas canvas;
    int paints = 0;
    QPaintDevice* device = nullptr;
};
} // namespace

TEST(TolDBCanvas, PaintsThroughTheOwnerOnItsOwnSurfaceOverTheBackdrop)
{
    ShownCanvas shown;
    QImage backdrop(40, 30, QImage::Format_RGB32);
    backdrop.fill(Qt::blue);
    shown.canvas.setBackdrop(backdrop);
    // grab renders the canvas, so the picture is checked both inside the red square and outside
    // it.
    const QImage picture = shown.canvas.grab().toImage();
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(shown.device, &shown.canvas) << "the owner paints on the canvas itself, not on a buffer";
}

TEST(TolDBCanvas, RedrawRepaintsAndRefreshDoesNothing)
{
    ShownCanvas shown;
    shown.canvas.Refresh(true);
    shown.canvas.Refresh(false);
    QApplication::processEvents();
    // Neither Refresh call, with either argument, caused a paint once the events were processed.
    EXPECT_EQ(shown.paints, 0);
    shown.canvas.Redraw();
    QApplication::processEvents();
    EXPECT_EQ(shown.paints, 1);
}

TEST(TolDBCanvas, OnlyAClaimedPressHasItsReleaseReported)
{
    TolDBCanvas canvas;
    canvas.resize(40, 30);
    bool claim = false;
    int releases = 0;
    bool opened = false;
    canvas.onOpen = [&] { opened = true; };
    // The press handler's return value is the claim; the release is reported only after a true.
    canvas.onMouseDown = [&](QMouseEvent&) { return claim; };
    canvas.onMouseUp = [&](QMouseEvent&) { ++releases; };
    canvas.Event_Open();
    EXPECT_TRUE(opened);
    // The canvas is never shown; QTest sends the press and release to the widget directly.
    QTest::mouseClick(&canvas, Qt::LeftButton);
    EXPECT_EQ(releases, 0);
    claim = true;
    QTest::mouseClick(&canvas, Qt::LeftButton);
    EXPECT_EQ(releases, 1);
}

TEST(TolDBCanvas, ContextualClickIsTheRightButtonOrAControlClickOnTheMac)
{
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        Platform platform;
        bool contextual;
    };
    // On macOS Qt reports the Control key as MetaModifier, so the left click with Meta stands for
    // a Control-click. Only there is it contextual, and the right button is contextual on the
    // other platforms shown.
    const Case cases[] = {
        {Qt::RightButton, Qt::NoModifier, Platform::Linux, true},
        {Qt::LeftButton, Qt::NoModifier, Platform::Linux, false},
        {Qt::LeftButton, Qt::MetaModifier, Platform::Linux, false},
        {Qt::LeftButton, Qt::MetaModifier, Platform::MacOSX, true},
        {Qt::LeftButton, Qt::MetaModifier, Platform::Windows, false},
        {Qt::RightButton, Qt::NoModifier, Platform::Windows, true},
    };
    for (const auto& c : cases) {
        const QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), c.button, c.button,
                                c.mods);
        EXPECT_EQ(TolDBCanvas::isContextualClick(event, c.platform), c.contextual)
            << int(c.button) << " " << int(c.mods) << " " << int(c.platform);
    }
}
