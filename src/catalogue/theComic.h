#pragma once

#include "catalogue/BookFiles.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/theComicPage.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One book: its catalogue fields, its book file and the ordered pages unpacked from it. The book
// owns its pages, which point back at it, so a record is never copied or moved: it is shared
// through a pointer.
class theComic
{
public:
    theComic() = default;
    theComic(const theComic&) = delete;
    theComic& operator=(const theComic&) = delete;

    std::vector<std::unique_ptr<theComicPage>> Pages;
    QString Name;
    QString File; // the book file's absolute path; empty when none could be made
    QString Publisher;
    QString Issue;
    QDate ReleaseDate;
    QImage CoverPage;
    int dbRowID = 0; // 0 while the book is imported and has no row yet
    QString Notes;
    int BookType = BookTypeNone;
    QString Author;
    // What the load under way (LoadComicFile, LoadComicFileToRead) keeps of the book file for its
    // loaders; all of it set as the load begins and reset as it ends.
    struct Load
    {
        // The book file as the load began: a copy the loaders make of it counts only while the file
        // is still that one.
        std::optional<FileIdentity> fileAsBegan;
        // Set once a copy of the load was refused, because the book file changed or is no regular
        // file: every later copy of that load would be refused too, so no other loader is tried.
        bool refused = false;
        // The copy of the book file that the load made in its work folder, which its later loaders
        // unpack again rather than copying the book once more.
        QString copy;
    };
    // None between loads.
    Load load;
    // Why the book's work folder could not be made (a read-only data folder), or the book file not
    // copied into it (a full disk), the last time a loader made that folder afresh, which left the
    // loaders nothing to unpack; both empty when the folder and the copy were made, or when the book
    // file itself did not open (it is gone). Kept after the load, for its caller to tell why the
    // book has no pages.
    QString folderFailure;
    QString copyFailure;
    // What those say, for a log line or a message: "its work folder could not be made: " or "its
    // copy into its work folder failed: " and the reason; empty when both are.
    QString whyNothingToUnpack() const;

    // Appends a page whose picture is the given file; the file is not examined.
    void AddPageFromFile(const QString& file);
    void SetThumbnail() {}
    // Orders the pages by the bare name of their files in page order (PageOrder: "2.jpg" before
    // "10.jpg"); pages with equal names keep their order.
    void AlphebatizePages();
    // The page a reader shows first for a stored bookmark (a page index): the bookmarked page when
    // the reader offers to resume there, else the first. A bookmark outside the book (a book file
    // replaced by a shorter one) is no page to offer.
    int pageShownFirst(int bookmark) const;
    // Sets BookType from the book file's extension; an unknown one leaves it as it was.
    void SetBookType();
};
