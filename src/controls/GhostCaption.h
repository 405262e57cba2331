#pragma once

#include <QColor>
#include <QString>
#include <functional>

// The placeholder caption that the one-line and the multi-line placeholder fields share: while a
// field holds no content and has no focus, its text is the caption, drawn in the placeholder
// colour. The content lives in Value, taken from the text when the field opens and each time it
// loses the focus; while the caption shows, the text is the caption and Value is "".
class GhostCaption
{
public:
    QString Value;
    QString Caption;
    QColor GhostHue{0, 0, 0};
    // False: the caption is drawn in GhostHue itself; true: in a paler colour made from it.
    bool AutoGhost = false;

    // The field's events for its window, each raised last by the field's own step of that name; a
    // hook left empty is skipped.
    std::function<void()> onOpen;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void()> onTextChange;

    // The placeholder colour made from c.
    QColor GhostColor(const QColor& c) const;

    // The open step, called by the placing window once it has set the field up and hooked it.
    void Event_Open();

    // What the field holds for the user: its text while it has the focus, else Value; never the
    // caption, which shows only while Value is "".
    QString content() const;
    // Gives the field a content as if it had been typed: Value and the text both become it, shown
    // in the content's colour (an empty one shows the caption unless the field has the focus).
    void setContent(const QString& value);

protected:
    virtual ~GhostCaption() = default;

    void Event_GotFocus();
    void Event_LostFocus();
    void Event_TextChange();

    // The field's text and text colour as the widget keeps them.
    virtual QString fieldText() const = 0;
    virtual void setFieldText(const QString& text) = 0;
    virtual QColor fieldTextColor() const = 0;
    virtual void setFieldTextColor(const QColor& colour) = 0;
    virtual bool fieldHasFocus() const = 0;

private:
    // Shows the caption when Value is empty, else the content's colour. The text is set before the
    // colour, so the text change that setting it may raise cannot undo the placeholder colour.
    void showCaptionOrContent();

    // The text colour of real content: the field's colour when it opened.
    QColor NormalColor{0, 0, 0};
    // Text set while the window sets the field up, before it opens, keeps the colour it was given.
    bool m_opened = false;
};
