/*
 * Finds the longer side by comparing height with width; the lambda divides side by that side
 * before multiplying the other.
 */
#include "controls/FitToSize.h"

#include <algorithm>

QSize fitToSize(const QSize& picture, int side)
{
    const double w = picture.width();
    const double h = picture.height();
    const auto scaled = [side](double other, double longer) {
        return std::max(1, static_cast<int>(double(side) / longer * other));
    };
    if (h < w)
        return {side, scaled(h, w)};
    return {scaled(w, h), side};
}
