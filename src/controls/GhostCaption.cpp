/*
 * Keeps a field's content separate from its placeholder caption, working only through the text,
 * colour and focus accessors that the concrete field supplies. The focus and text events swap the
 * caption in and out and choose the text colour.
 */
#include "controls/GhostCaption.h"

namespace {
void raise(const std::function<void()>& event)
{
    if (event)
        event();
}
} // namespace

QColor GhostCaption::GhostColor(const QColor& c) const
{
    if (!AutoGhost)
        return c;
    const QColor hsv = c.toHsv();
    // Greys, black and white have no saturation to pale: they all become the same light grey.
    if (hsv.hsvSaturationF() <= 0)
        return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), 0.8f).toRgb();
    // With AutoGhost on, pure red (hue 0, saturation 1, value 1) becomes saturation 0.2 at the
    // same hue and value, a pale red.
    return QColor::fromHsvF(hsv.hsvHueF(), 0.2f, hsv.valueF()).toRgb();
}

void GhostCaption::Event_Open()
{
    // Read before any caption colour is set, so it is the field's own colour.
    NormalColor = fieldTextColor();
    m_opened = true;
    Value = fieldText();
    showCaptionOrContent();
    raise(onOpen);
}

QString GhostCaption::content() const
{
    return fieldHasFocus() ? fieldText() : Value;
}

void GhostCaption::setContent(const QString& value)
{
    Value = value;
    setFieldText(value);
    if (!fieldHasFocus())
        showCaptionOrContent();
    else if (m_opened)
        setFieldTextColor(NormalColor);
}

void GhostCaption::Event_GotFocus()
{
    // The colour stays until the first text change brings back the content's colour.
    if (Value.isEmpty())
        setFieldText(QString());
    raise(onGotFocus);
}

void GhostCaption::Event_LostFocus()
{
    // The text at the moment the focus is lost becomes the content; an empty text brings the
    // caption back.
    Value = fieldText();
    showCaptionOrContent();
    raise(onLostFocus);
}

void GhostCaption::Event_TextChange()
{
    if (m_opened)
        setFieldTextColor(NormalColor);
    raise(onTextChange);
}

void GhostCaption::showCaptionOrContent()
{
    if (Value.isEmpty()) {
        setFieldText(Caption);
        setFieldTextColor(GhostColor(GhostHue));
    } else {
        setFieldTextColor(NormalColor);
    }
}
