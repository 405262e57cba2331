#include "catalogue/PageFile.h"

#include "catalogue/PdfPageRender.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"

bool PageFile::await(const theComic& book, QString file, Platform platform)
{
    // The book's fields are read before any wait begins: the record may be gone once it ends.
    if (book.BookType == BookTypePDF)
        return PdfPageRender::ensure(book.File, file, platform);
    return WorkFolder::waitForPage(book.dbRowID, std::move(file));
}
