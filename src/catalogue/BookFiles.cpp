#include "catalogue/BookFiles.h"

#include "catalogue/theComic.h"

#include <QFileInfo>

#include <algorithm>

namespace BookFiles {

namespace {

struct Extension
{
    const char* extension;
    Format format;
    bool droppedFromTitle;
};

constexpr Extension kExtensions[] = {
    {".cbz", Format::ZipArchive, true}, {".zip", Format::ZipArchive, true},
    {".cbr", Format::RarArchive, true}, {".rar", Format::RarArchive, true},
    {".pdf", Format::Pdf, true},        {".txt", Format::Text, true},
    {".rtf", Format::Text, false},
};

const Extension* find(const QString& nameEnd)
{
    const QString ext = nameEnd.toLower();
    for (const Extension& e : kExtensions) {
        if (ext == QLatin1String(e.extension))
            return &e;
    }
    return nullptr;
}

} // namespace

QString extensionOf(const QString& file)
{
    return QFileInfo(file).fileName().right(4).toLower();
}

Format formatOf(const QString& file)
{
    const Extension* e = find(extensionOf(file));
    return e ? e->format : Format::Unknown;
}

int bookTypeOf(Format format)
{
    switch (format) {
    case Format::ZipArchive:
    case Format::RarArchive:
        return BookTypeComic;
    case Format::Pdf:
        return BookTypePDF;
    case Format::Text:
        return BookTypeText;
    case Format::Unknown:
        break;
    }
    return BookTypeNone;
}

QString titleOf(const QString& name)
{
    const Extension* e = find(name.right(4));
    return e && e->droppedFromTitle ? name.left(name.size() - 4) : name;
}

QString textFileNameOf(const QString& bookFile)
{
    const QString name = QFileInfo(bookFile).fileName();
    return name.left(std::max<qsizetype>(name.size() - 4, 0)) + QStringLiteral(".txt");
}

} // namespace BookFiles
