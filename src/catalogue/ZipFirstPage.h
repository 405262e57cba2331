#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

// The first page of a ZIP book, read from the archive without unpacking it. The central directory
// tells which members the page walk would take from an unpacked copy (picture names, regular
// non-empty files) and which of them comes first after the page sort; only that member is read,
// scaled down as it is decoded where that keeps its colours (modDB::askScaledRead). When it does
// not decode, the next one in page order is tried.
//
// The pages are listed by ZipPageList: anything the unpacked copy could show differently (links, Mac
// companions, names the extraction would change, members the library cannot extract, two members on one path,
// members that overlap) makes the archive refused, so the caller takes the unpacking path and the result
// never differs from it.
//
// A page is read into memory whole before it is decoded, so a page that declares more than
// kMostPageBytes is not read at all: the archive is refused at it, and the unpacking path, which
// decodes the page from its file, takes the book.
class ZipFirstPage
{
public:
    // The largest page read into memory; a page of a real book is a few megabytes at most.
    static constexpr int32_t kMostPageBytes = 32 * 1024 * 1024;

    enum class Outcome
    {
        Refused,   // not a ZIP archive the library reads, or one this reading must leave to unpacking
        NoPages,   // no member is a page
        NoPicture, // pages, none of which decodes
        Picture
    };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        // The first page that decodes, its longer side brought down to no less than the minimum
        // asked for (never enlarged); a picture with a colour table comes whole.
        QImage picture;
        // That page's size before it was scaled.
        QSize fullSize;
        // Why the archive was refused.
        QString reason;
    };

    // Reads the book's first page; the decoded picture keeps at least minSide pixels on its longer
    // side. Safe to run on any thread.
    static Result read(const QString& bookFile, int minSide);

    // The size a picture of the given size is decoded at to keep at least minSide pixels on its
    // longer side: itself shrunk by the largest of the halving steps 2, 4 and 8 that keeps them,
    // or itself when none does.
    static QSize decodeSize(QSize full, int minSide);

private:
    static Result readPages(const QString& bookFile, int minSide);
};
