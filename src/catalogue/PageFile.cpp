/*
 * Tells whether a book's page file is there. A PDF page goes through PdfPageRender, whose outcome
 * stateAfter turns into a PageFile::State; any other book's page comes from its work folder. await
 * waits to the end, awaitBriefly waits at most kPatience on the user-interface thread, and wanted
 * and ahead start a render and return its future.
 */
#include "catalogue/PageFile.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/PdfPageRender.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"

namespace {
PageFile::State stateAfter(PdfPageRender::Outcome render)
{
    switch (render) {
    case PdfPageRender::Outcome::Rendered:
        return PageFile::State::There;
    case PdfPageRender::Outcome::NotWhole:
        return PageFile::State::NotWhole;
    case PdfPageRender::Outcome::CutShort:
        return PageFile::State::CutShort;
    case PdfPageRender::Outcome::NotRendered:
        break;
    }
    // NotRendered, and any outcome not listed above, counts as Missing.
    return PageFile::State::Missing;
}

QFuture<PageFile::State> begin(const theComic& book, const QString& file, PdfPageRender::Purpose purpose,
                               Platform platform)
{
    if (book.BookType == BookTypePDF)
        return PdfPageRender::start(book.File, file, purpose, platform).then(stateAfter);
    // Any other book type has nothing to render here: the future is ready at once with There.
    return QtFuture::makeReadyFuture(PageFile::State::There);
}
} // namespace

std::shared_ptr<theComic> PageFile::readingCopy(const theComic& book)
{
    // Only the file, type and row are copied, which is all that await, awaitBriefly, wanted and
    // ahead read from a book.
    auto copy = std::make_shared<theComic>();
    copy->File = book.File;
    copy->BookType = book.BookType;
    copy->dbRowID = book.dbRowID;
    return copy;
}

PageFile::State PageFile::await(const theComic& book, QString file, Platform platform)
{
    // The book's fields are read before any wait begins: the record may be gone once it ends.
    if (book.BookType == BookTypePDF)
        return stateAfter(PdfPageRender::ensure(book.File, file, platform));
    return WorkFolder::waitForPage(book.dbRowID, std::move(file)) ? State::There : State::Missing;
}

PageFile::Wait PageFile::awaitBriefly(const theComic& book, QString file, Platform platform)
{
    // Off the user-interface thread, or for a book that is not a PDF, the whole wait happens here
    // and no future is returned.
    if (book.BookType != BookTypePDF || !BackgroundWork::onUserInterfaceThread())
        return {await(book, std::move(file), platform), {}};
    const QFuture<bool> render = wanted(book, std::move(file), platform);
    // When the render outlasts kPatience, the caller gets Coming together with the running future,
    // so it can follow the render itself.
    if (!BackgroundWork::waitFor(QFuture<void>(render), kPatience))
        return {State::Coming, render};
    return {render.result() ? State::There : State::Missing, {}};
}

QFuture<bool> PageFile::wanted(const theComic& book, QString file, Platform platform)
{
    return begin(book, file, PdfPageRender::Purpose::Wanted, platform).then([](State state) {
        return state == State::There;
    });
}

QFuture<PageFile::State> PageFile::ahead(const theComic& book, QString file, Platform platform)
{
    return begin(book, file, PdfPageRender::Purpose::Ahead, platform);
}
