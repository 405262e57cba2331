#pragma once

#include <QImage>

// Picture masks: a grey-level picture of its picture's size in which white is fully transparent,
// black fully opaque and grey partly transparent.

// The picture with its transparency limited by the mask: alpha = min(own alpha, 255 - grey of the
// mask). Pixels outside the mask's size keep their own alpha. The result is premultiplied ARGB32.
QImage applyMask(const QImage& picture, const QImage& mask);
