#pragma once

#include <QColor>
#include <QString>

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

    // The placeholder colour made from c.
    QColor GhostColor(const QColor& c) const;

protected:
    virtual ~GhostCaption() = default;

    // The field's text and text colour as the widget keeps them.
    virtual QString fieldText() const = 0;
    virtual void setFieldText(const QString& text) = 0;
    virtual QColor fieldTextColor() const = 0;
    virtual void setFieldTextColor(const QColor& colour) = 0;

    // The fields' own steps on open, focus gained, focus lost and text change; each field raises
    // its event of the same name after the step.
    void captionOnOpen();
    void captionOnFocusGained();
    void captionOnFocusLost();
    void captionOnTextChange();

private:
    // Shows the caption when Value is empty, else the content's colour. The text is set before the
    // colour, so the text change that setting it may raise cannot undo the placeholder colour.
    void showCaptionOrContent();

    // The text colour of real content: the field's colour when it opened.
    QColor NormalColor{0, 0, 0};
    // Text set while the window sets the field up, before it opens, keeps the colour it was given.
    bool m_opened = false;
};
