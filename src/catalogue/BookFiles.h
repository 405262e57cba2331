#pragma once

#include "Platform.h"

#include <QString>
#include <QStringList>

// Book type codes, the values of theComic::BookType.
inline constexpr int BookTypeNone = 0;  // not determined: read from its row without opening the file
inline constexpr int BookTypeComic = 1; // a picture archive
inline constexpr int BookTypeText = 2;  // a text book
inline constexpr int BookTypePDF = 3;   // a PDF book, its pages rendered on demand

// The book files the program knows, told apart by the last four characters of the file's name,
// letter case ignored. Every part of the program that looks at a book file's extension asks here.
namespace BookFiles {

enum class Format
{
    Unknown,
    ZipArchive, // .cbz, .zip
    RarArchive, // .cbr, .rar
    Pdf,        // .pdf
    Text        // .txt, .rtf
};

// The last four characters of the file's name, lower-cased.
QString extensionOf(const QString& file);

Format formatOf(const QString& file);

// The book type (BookTypeComic, BookTypeText, BookTypePDF) of a format; BookTypeNone for Unknown.
int bookTypeOf(Format format);

// The name less its book extension, as a generated cover shows it. ".rtf" stays: a text book's
// name never carries one, and the cover shows what it is given.
QString titleOf(const QString& name);

// The extensions, without their dot, that the Add Book dialog offers in the platform section, in
// the order it lists them.
QStringList addBookExtensions(Platform platform);

// The name of the text made from a PDF book file: the file's name less its last four characters,
// plus ".txt" (Notes.PDF gives Notes.txt).
QString textFileNameOf(const QString& bookFile);

} // namespace BookFiles
