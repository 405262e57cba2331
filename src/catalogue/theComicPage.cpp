#include "catalogue/theComicPage.h"

#include "catalogue/GhostScript.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/theComic.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {
// The one-page render, its paths made safe for GhostScript's command line.
QStringList renderArguments(int pageNumber, const QString& pageFile, const QString& bookFile)
{
    // Both paths are absolute, so neither can be taken for an option.
    return modComicHandler::ghostScriptArguments(pageNumber, modComicHandler::ghostScriptOutputName(pageFile),
                                                 QFileInfo(bookFile).absoluteFilePath());
}
} // namespace

void theComicPage::renderPdfPage(Platform platform) const
{
    const QString program = modComicHandler::ghostScriptProgram(platform);
    if (program.isEmpty() || !myComic || myComic->File.isEmpty())
        return;
    bool isNumber = false;
    const QString name = QFileInfo(TheFile).fileName();
    const int pageNumber = name.left(std::max<qsizetype>(0, name.size() - 4)).toInt(&isNumber);
    if (!isNumber || pageNumber < 1)
        return;
    const QFileInfo page(TheFile);
    const ToolResult run = ToolRunner::current().run(
        program, renderArguments(pageNumber, page.absoluteFilePath(), myComic->File), page.absolutePath(),
        ToolTimeouts::kPageRender, WriteBound::fixed());
    // GhostScript exits 0 for a page past the end or a damaged file, writing nothing; a run cut
    // short may leave part of a file, which must not pass for the page.
    if (!run.finished())
        QFile::remove(TheFile);
}

QImage theComicPage::TheImage(Platform platform)
{
    if (!mTheImage.isNull())
        return mTheImage;
    if (myComic && myComic->BookType == BookTypePDF && !QFileInfo::exists(TheFile))
        renderPdfPage(platform);
    if (QFileInfo::exists(TheFile)) {
        QImageReader reader(TheFile);
        mTheImage = reader.read();
    }
    return mTheImage;
}
