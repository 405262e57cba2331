/*
 * Runs the same focus, typing and opening sequences against both the one-line and the multi-line
 * ghost field through one typed fixture, plus a table test of the placeholder colour. The fixture
 * sets a field up the way a window does and then calls Event_Open. It drives the field with focus
 * events sent straight to it and with key clicks. Each check reads three things together: the
 * shown text, the text colour and Value. The placeholder state is the caption in the ghost hue
 * with an empty Value. The content state is the typed text in the normal colour, with Value equal
 * to that text.
 */
#include "controls/GhostField.h"
#include "controls/GhostTextArea.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The two colours differ in every channel, so one colour comparison tells the placeholder state
// from the content state.
const QColor kNormal(10, 20, 30);
const QColor kGhost(200, 0, 0);

// The one-line and the multi-line field go through the same sequences.
template <typename Field> class GhostFieldTest : public ::testing::Test
{
protected:
    // A field as a window sets it up: caption, placeholder hue and text colour, then opened.
    void open(const QString& text = {}, const QString& caption = QStringLiteral("Publisher"))
    {
        field.Caption = caption;
        field.GhostHue = kGhost;
        field.setTextColor(kNormal);
        setText(text);
        // Event_Open comes last, so it sees the caption, hue, colour and text already in place;
        // the event-order test expects onOpen to read "Publisher" here.
        field.Event_Open();
    }

    QString text() const { return field.fieldText(); }
    void setText(const QString& value) { field.setFieldText(value); }
    void focus(QEvent::Type type, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        // sendEvent delivers the event at once, so the field has finished handling it when focus()
        // returns; no window activation or event loop is involved.
        QFocusEvent event(type, reason);
        QApplication::sendEvent(&field, &event);
    }
    void focusIn(Qt::FocusReason reason = Qt::TabFocusReason) { focus(QEvent::FocusIn, reason); }
    void focusOut(Qt::FocusReason reason = Qt::TabFocusReason) { focus(QEvent::FocusOut, reason); }
    void type(const QString& keys) { QTest::keyClicks(&field, keys); }

    // Placeholder state: caption shown in the placeholder colour, no content.
    void expectCaption(const char* when)
    {
        EXPECT_EQ(text(), field.Caption) << when;
        EXPECT_EQ(field.TextColor(), kGhost) << when;
        // In the placeholder state Value stays empty, so the shown caption is never read back as
        // content.
        EXPECT_EQ(field.Value, "") << when;
    }
    void expectContent(const QString& content, const char* when)
    {
        EXPECT_EQ(text(), content) << when;
        EXPECT_EQ(field.TextColor(), kNormal) << when;
        EXPECT_EQ(field.Value, content) << when;
    }

    // Makes the protected text access of the test's own field reachable.
    struct Exposed : Field
    {
        using Field::fieldText;
        using Field::setFieldText;
    };
    // Each test gets a fresh fixture and field; tests that call open() twice reuse this field, and
    // open() sets caption, hue, colour and text again.
    Exposed field;
};

} // namespace

using FieldKinds = ::testing::Types<GhostField, GhostTextArea>;
TYPED_TEST_SUITE(GhostFieldTest, FieldKinds);

TYPED_TEST(GhostFieldTest, EmptyFieldShowsItsCaptionExceptWhileFocused)
{
    this->open();
    this->expectCaption("after open");

    this->focusIn();
    EXPECT_EQ(this->text(), "");
    EXPECT_EQ(this->field.Value, "");
    this->focusOut();
    this->expectCaption("after leaving it empty");

    this->focusIn();
    this->type("Marvel");
    EXPECT_EQ(this->field.TextColor(), kNormal) << "typing shows the content's colour";
    EXPECT_EQ(this->field.Value, "") << "Value follows only at the focus loss";
    this->focusOut();
    this->expectContent("Marvel", "after typing");

    this->focusIn();
    this->expectContent("Marvel", "focused again");
}

TYPED_TEST(GhostFieldTest, FieldOpenedWithTextKeepsItThroughFocusChanges)
{
    this->open(QStringLiteral("Dark Horse"));
    this->expectContent("Dark Horse", "after open");
    this->focusIn();
    this->focusOut();
    this->expectContent("Dark Horse", "after focus in and out");
}

TYPED_TEST(GhostFieldTest, PopupFocusChangesLeaveTheFieldAlone)
{
    this->open();
    this->focusIn();
    this->type("Im");
    // A context menu opens and closes while the user types.
    this->focusOut(Qt::PopupFocusReason);
    EXPECT_EQ(this->text(), "Im");
    EXPECT_EQ(this->field.TextColor(), kNormal);
    EXPECT_EQ(this->field.Value, "");
    this->focusIn(Qt::PopupFocusReason);
    EXPECT_EQ(this->text(), "Im");
    this->focusOut();
    this->expectContent("Im", "after the real focus loss");

    // Nor does a context menu over the caption clear it.
    this->open();
    // A tab focus gain clears the caption, as in the first test; this popup-reason gain is
    // expected to leave it shown.
    this->focusIn(Qt::PopupFocusReason);
    this->expectCaption("after a popup took and gave back the focus");
}

TYPED_TEST(GhostFieldTest, TextSetByCodeIsNotContentUntilTheFieldLosesTheFocus)
{
    this->open();
    this->setText(QStringLiteral("by code"));
    EXPECT_EQ(this->field.Value, "");
    this->focusIn();
    EXPECT_EQ(this->text(), "") << "the next focus gain empties it";
    this->focusOut();
    this->expectCaption("after the following loss");
}

TYPED_TEST(GhostFieldTest, EdgeCasesOfCaptionAndColour)
{
    // Content equal to the caption is content.
    this->open();
    this->focusIn();
    this->type("Publisher");
    this->focusOut();
    this->expectContent("Publisher", "typed the caption");

    // A colour set by code after open is not the content's colour.
    this->open();
    // The colour is changed after open, yet typed text is expected in kNormal, so the content
    // colour is the one in place when Event_Open ran.
    this->field.setTextColor(QColor(1, 2, 3));
    this->focusIn();
    this->type("x");
    EXPECT_EQ(this->field.TextColor(), kNormal);

    // No caption: an empty field shows nothing.
    this->open({}, {});
    // With an empty caption, the placeholder state shows an empty text.
    EXPECT_EQ(this->text(), "");
    EXPECT_EQ(this->field.Value, "");
}

TYPED_TEST(GhostFieldTest, EveryStepRaisesItsEventLast)
{
    auto& field = this->field;
    QStringList raised;
    field.onOpen = [&] { raised << "Open " + this->text(); };
    field.onGotFocus = [&] { raised << "GotFocus " + this->text(); };
    field.onLostFocus = [&] { raised << "LostFocus " + this->text(); };
    field.onTextChange = [&] { raised << "TextChange"; };

    this->open();
    // The TextChange that open's setText may raise is dropped, so that only Event_Open's own event
    // is compared first.
    raised.removeAll("TextChange");
    EXPECT_EQ(raised, QStringList({"Open Publisher"}));
    this->focusIn();
    this->focusOut();
    this->focusIn(Qt::PopupFocusReason);
    this->type("a");
    // Traced: a tab gain gives TextChange, because the caption is emptied, then GotFocus with "".
    // A loss gives TextChange, because the caption returns, then LostFocus with "Publisher". The
    // popup gain adds nothing, and the key gives a last TextChange.
    EXPECT_EQ(raised, QStringList({"Open Publisher", "TextChange", "GotFocus ", "TextChange",
                                   "LostFocus Publisher", "TextChange"}));
}

TEST(GhostColor, PaleColourKeepsTheHue)
{
    struct Case
    {
        bool autoGhost;
        QColor in;
        QColor out;
    };
    const Case cases[] = {
        {false, QColor(0, 0, 0), QColor(0, 0, 0)},
        {false, QColor(255, 0, 0), QColor(255, 0, 0)},
        {true, QColor(0, 0, 0), QColor(204, 204, 204)},
        {true, QColor(255, 255, 255), QColor(204, 204, 204)},
        {true, QColor(90, 90, 90), QColor(204, 204, 204)},
        {true, QColor(255, 0, 0), QColor(255, 204, 204)},
        {true, QColor(0, 0, 255), QColor(204, 204, 255)},
    };
    GhostField field;
    for (const Case& c : cases) {
        field.AutoGhost = c.autoGhost;
        // With AutoGhost off the colour passes unchanged. With it on, black, white and mid grey
        // all map to (204, 204, 204). Pure red gives (255, 204, 204) and pure blue gives (204,
        // 204, 255).
        EXPECT_EQ(field.GhostColor(c.in), c.out) << c.in.name().toStdString() << (c.autoGhost ? " auto" : "");
    }
}
