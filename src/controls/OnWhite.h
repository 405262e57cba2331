#pragma once

#include <QImage>

// The picture laid on white as a 32-bit opaque picture, the way the program shows see-through
// parts; a null picture when there is no memory for the copy.
QImage onWhite(const QImage& picture);
