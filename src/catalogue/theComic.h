#pragma once

#include "catalogue/BookFiles.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/FolderOutcome.h"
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
        // The copy of the book file that the load made in its work folder, which its later loaders
        // unpack again rather than copying the book once more.
        QString copy;
    };
    // None between loads.
    Load load;
    // What became of the book's work folder the last time a loader of the load made it afresh, was
    // refused the book, or could not make the folder for a reason the system gave: a refusal, or a
    // book file that did not open, ends the load (every later loader would meet the same), and a
    // folder or a copy that could not be made left the loaders nothing to unpack
    // (FolderOutcome::whyNothingToUnpack). Set anew as a load begins and kept after it, for its
    // caller to tell why the book has no pages.
    FolderOutcome folderOutcome;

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
