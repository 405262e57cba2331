#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QString>

// Writes a PDF book of so many pages at the path, each page saying its number ("Page 2").
inline void writeNumberedPdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.drawText(QPoint(200, 200), QStringLiteral("Page %1").arg(page));
    }
}
