#pragma once

#include "catalogue/ComicPtr.h"

#include <QString>

namespace modComicHandler {

// A name as a file name on a device: "/" and NUL, and the other characters that a device's FAT
// file system refuses (control characters and \ : * ? " < > |), become "_".
QString deviceFileName(const QString& name);

// What a conversion for a device made.
struct DeviceFile
{
    QString file;    // the converted book, named for the device; empty when the conversion failed
    QString failure; // why it failed, for the user; empty when it worked
    QString scratch; // the conversion's own folder inside the book's work folder; empty when none
};

// Conversions of a book record read without its pages, for e-book reader devices. Each works in
// the book's work folder and writes its files into a scratch folder of its own there, so a reader
// showing pages from that folder keeps them as they are.
// A PDF book as plain text (for a Kindle), named by textFileNameOf.
DeviceFile ConvertPDFToText(const ComicPtr& book);
// A RAR or ZIP comic as one greyscale PDF named after the book's library name: the pages, in file
// name order, greyed and brought to three quarters of their size by mogrify, at 288 dots per inch.
// The book's Pages hold the pages found, sorted.
DeviceFile ConvertComicCBRToPDF(const ComicPtr& book);
DeviceFile ConvertComicCBZToPDF(const ComicPtr& book);

} // namespace modComicHandler
