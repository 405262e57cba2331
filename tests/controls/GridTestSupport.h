#pragma once

#include "controls/TolThumbnailView.h"

#include <QImage>
#include <memory>
#include <ostream>

// A cover of one colour, the size the benchmark and the catalogue's covers have by default.
inline QImage cover(QColor colour = Qt::darkCyan, QSize size = {200, 150})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A shown grid of the library window's size (canvas 596 x 380), opened like the window opens it.
inline std::unique_ptr<TolThumbnailView> openGrid(QSize size = {612, 380})
{
    auto grid = std::make_unique<TolThumbnailView>();
    grid->resize(size);
    grid->show();
    grid->Event_Open();
    return grid;
}

inline void addItems(TolThumbnailView& grid, int count)
{
    grid.setSuspendDrawing(true);
    for (int i = 0; i < count; ++i)
        grid.AddNewPictureWithDBInfo(cover(QColor::fromHsv(i * 37 % 360, 200, 200)),
                                     QStringLiteral("Book %1").arg(i), i + 1);
    grid.setSuspendDrawing(false);
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << "x" << s.height();
}
QT_END_NAMESPACE
