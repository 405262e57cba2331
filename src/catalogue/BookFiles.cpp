/*
 * Tells book files apart by the last four characters of their name, lower-cased, through one table
 * that gives each extension its format, whether a title drops it, and which Add Book dialog
 * sections offer it. Each lookup scans that table in order, and a format then maps to a book type
 * code.
 */
#include "catalogue/BookFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace BookFiles {

namespace {

// The platform sections whose Add Book dialog offers an extension.
enum class AddBookDialog
{
    EverySection,
    WindowsAndLinux,
    NoSection
};

struct Extension
{
    const char* extension;
    Format format;
    // False only for .rtf, which titleOf therefore leaves on a name.
    bool droppedFromTitle;
    AddBookDialog offeredBy;
};

// In the order the Add Book dialog lists them.
constexpr Extension kExtensions[] = {
    {".cbr", Format::RarArchive, true, AddBookDialog::EverySection},
    {".cbz", Format::ZipArchive, true, AddBookDialog::EverySection},
    {".zip", Format::ZipArchive, true, AddBookDialog::EverySection},
    {".rar", Format::RarArchive, true, AddBookDialog::EverySection},
    {".txt", Format::Text, true, AddBookDialog::WindowsAndLinux},
    {".pdf", Format::Pdf, true, AddBookDialog::WindowsAndLinux},
    {".rtf", Format::Text, false, AddBookDialog::NoSection},
};

bool offeredIn(AddBookDialog offeredBy, Platform platform)
{
    switch (offeredBy) {
    case AddBookDialog::EverySection:
        return true;
    case AddBookDialog::WindowsAndLinux:
        return platform != Platform::MacOSX;
    case AddBookDialog::NoSection:
        break;
    }
    return false;
}

const Extension* find(const QString& nameEnd)
{
    // Only an exact match counts: "Book.CBZ" ends in ".CBZ", lowered to ".cbz", which the second
    // row matches.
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
    // An ending in no row is Unknown: "x.epub" gives "epub", which matches nothing.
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

QStringList addBookExtensions(Platform platform)
{
    QStringList extensions;
    for (const Extension& e : kExtensions) {
        // On MacOSX this yields cbr, cbz, zip, rar; elsewhere txt and pdf follow.
        if (offeredIn(e.offeredBy, platform))
            extensions << QLatin1String(e.extension).mid(1); // less its dot
    }
    return extensions;
}

QString textFileNameOf(const QString& bookFile)
{
    const QString name = QFileInfo(bookFile).fileName();
    // The max keeps the count from going negative: a two-character name such as "ab" gives ".txt".
    return name.left(std::max<qsizetype>(name.size() - 4, 0)) + QStringLiteral(".txt");
}

} // namespace BookFiles
