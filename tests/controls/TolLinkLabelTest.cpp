/*
 * Tests TolLinkLabel: Event_Open underlines it, turns black text to a blue and raises Open once.
 * Action fires only for a release strictly inside it. It accepts a press and shows a pointing-hand
 * cursor once the pointer enters. A last test checks that tolGroupBox's Tag keeps whatever value
 * it is given.
 */
#include "controls/TolLinkLabel.h"
#include "controls/tolGroupBox.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

void send(QWidget& w, QEvent::Type type, QPoint at)
{
    // The buttons held match a real event: the left button during the press, and none at its
    // release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(TolLinkLabel, OpensUnderlinedAndBlueOnlyWhenItsTextWasBlack)
{
    struct Case
    {
        QColor designed;
        QColor opened;
    };
    // Only exact black is changed to (0, 0, 160); near-black (0, 0, 1) and dark red keep their
    // colour.
    const Case cases[] = {
        {QColor(0, 0, 0), QColor(0, 0, 160)},
        {QColor(128, 0, 0), QColor(128, 0, 0)},
        {QColor(0, 0, 1), QColor(0, 0, 1)},
    };
    for (const Case& c : cases) {
        TolLinkLabel label(QStringLiteral("example.org"));
        label.setTextColor(c.designed);
        QSignalSpy opened(&label, &TolLinkLabel::Open);
        label.Event_Open();
        EXPECT_TRUE(label.font().underline());
        EXPECT_EQ(label.TextColor(), c.opened) << c.designed.name().toStdString();
        EXPECT_EQ(opened.count(), 1);
    }
}

TEST(TolLinkLabel, ActionOnlyForAReleaseStrictlyInside)
{
    struct Case
    {
        QPoint release;
        bool action;
    };
    // For a 100 x 20 label, strictly inside means x from 1 to 99 and y from 1 to 19. A release on
    // column 0 or row 0 fails, as does one at x 100 or y 20 or beyond.
    const Case cases[] = {
        {{1, 1}, true},     {{99, 19}, true}, {{50, 10}, true},  {{0, 10}, false},
        {{100, 10}, false}, {{50, 0}, false}, {{50, 20}, false}, {{150, 40}, false},
    };
    TolLinkLabel label(QStringLiteral("example.org"));
    label.resize(100, 20);
    label.Event_Open();
    QSignalSpy action(&label, &TolLinkLabel::Action);
    for (const Case& c : cases) {
        action.clear();
        // Each case presses at the centre first, so only the release point decides.
        send(label, QEvent::MouseButtonPress, {50, 10});
        send(label, QEvent::MouseButtonRelease, c.release);
        EXPECT_EQ(action.count(), c.action ? 1 : 0) << c.release.x() << "," << c.release.y();
    }
}

TEST(TolLinkLabel, PressIsClaimedAndThePointerBecomesAFinger)
{
    TolLinkLabel label(QStringLiteral("example.org"));
    label.resize(100, 20);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The event is ignored first, so an accepted event afterwards shows that the label itself
    // accepted it.
    press.ignore();
    QApplication::sendEvent(&label, &press);
    EXPECT_TRUE(press.isAccepted());

    // The hand cursor is expected only after the enter event, not merely after the press.
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
}

TEST(tolGroupBox, TagCarriesAnyValueUntouched)
{
    tolGroupBox box(QStringLiteral("Device"));
    EXPECT_FALSE(box.Tag.isValid());
    QObject owner;
    // The values include a string, an object pointer, a null object pointer and an invalid
    // QVariant. Setting the title and resizing between writes must not touch Tag.
    for (const QVariant& value : {QVariant(QStringLiteral("/media/Kindle")), QVariant::fromValue(&owner),
                                  QVariant::fromValue<QObject*>(nullptr), QVariant()}) {
        box.Tag = value;
        box.setTitle(QStringLiteral("Kindle"));
        box.resize(200, 100);
        EXPECT_EQ(box.Tag, value);
    }
}
