#pragma once

#include "FixtureTool.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// What a PDF that printing wrote holds, as the PDF tools read it: a check independent of the code
// that printed it.

// One picture embedded in a PDF: the sheet it is on (from 1) and its size in pixels.
struct Embedded
{
    int sheet;
    QSize size;
    bool operator==(const Embedded&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Embedded& e)
{
    return out << "sheet " << e.sheet << ": " << e.size.width() << "x" << e.size.height();
}

inline QString pdfTool(const QString& tool, const QStringList& arguments)
{
    return QString::fromUtf8(runFixtureTool(tool, arguments));
}

inline int sheetsIn(const QString& pdf)
{
    for (const QString& line : pdfTool(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The pictures the PDF holds, sheet by sheet, as pdfimages lists them (transparency masks aside).
inline std::vector<Embedded> picturesIn(const QString& pdf)
{
    std::vector<Embedded> pictures;
    const QStringList lines = pdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.value(2) == QLatin1String("image"))
            pictures.push_back({f[0].toInt(), QSize(f[3].toInt(), f[4].toInt())});
    }
    return pictures;
}
