/*
 * Flattens a picture onto white by painting it over an opaque RGB32 canvas of the same size.
 */
#include "controls/OnWhite.h"

#include <QPainter>

QImage onWhite(const QImage& picture)
{
    QImage opaque(picture.size(), QImage::Format_RGB32);
    if (opaque.isNull())
        return opaque;
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, picture);
    return opaque;
}
