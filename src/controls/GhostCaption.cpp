#include "controls/GhostCaption.h"

QColor GhostCaption::GhostColor(const QColor& c) const
{
    if (!AutoGhost)
        return c;
    const QColor hsv = c.toHsv();
    // Greys, black and white have no saturation to pale: they all become the same light grey.
    if (hsv.hsvSaturationF() <= 0)
        return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), 0.8f).toRgb();
    return QColor::fromHsvF(hsv.hsvHueF(), 0.2f, hsv.valueF()).toRgb();
}

void GhostCaption::captionOnOpen()
{
    NormalColor = fieldTextColor();
    m_opened = true;
    Value = fieldText();
    showCaptionOrContent();
}

void GhostCaption::captionOnFocusGained()
{
    // The colour stays until the first text change brings back the content's colour.
    if (Value.isEmpty())
        setFieldText(QString());
}

void GhostCaption::captionOnFocusLost()
{
    Value = fieldText();
    showCaptionOrContent();
}

void GhostCaption::captionOnTextChange()
{
    if (m_opened)
        setFieldTextColor(NormalColor);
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
