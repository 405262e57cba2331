#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The largest and the mean difference of two pictures of one size, over every colour channel.
inline std::pair<int, double> difference(const QImage& a, const QImage& b)
{
    int largest = 0;
    double sum = 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                largest = std::max(largest, std::abs(d));
                sum += std::abs(d);
            }
        }
    }
    return {largest, sum / (3.0 * x.width() * x.height())};
}
