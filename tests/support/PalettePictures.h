#pragma once

#include <QImage>
#include <QList>
#include <QSize>

#include <vector>

// Pictures with a colour table, as palette PNGs hold them: saved as PNG, a Format_Mono picture
// makes a 1-bit palette PNG and a Format_Indexed8 one an 8-bit palette PNG. Scaled in their own
// format, they come back dithered or quantised to a table; scaled as colour, they keep their
// colours.
namespace PalettePictures {

// Two colours, one bit a pixel: red above, blue below.
inline QImage twoColours(QSize size)
{
    QImage picture(size, QImage::Format_Mono);
    picture.setColorTable({qRgb(200, 30, 30), qRgb(30, 30, 200)});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, y < size.height() / 2 ? 0 : 1);
    return picture;
}

// 256 colours in flat tiles, 16 by 16: a scaled copy blends them at the tiles' edges into many
// more colours than a table holds.
inline QImage manyColours(QSize size)
{
    QImage picture(size, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(17 * (i % 16), 17 * (i / 16), (i * 7) % 256);
    picture.setColorTable(table);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, y * 16 / size.height() * 16 + x * 16 / size.width());
    return picture;
}

struct Case
{
    const char* label;
    QImage picture;
};

// A 1-bit and an 8-bit picture that a cover scales down, and a 1-bit one small enough to be a
// cover as it is.
inline std::vector<Case> cases()
{
    return {{"1-bit palette", twoColours({1000, 1500})},
            {"8-bit palette", manyColours({600, 400})},
            {"1-bit palette, cover-sized", twoColours({90, 120})}};
}

} // namespace PalettePictures
