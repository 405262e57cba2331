#include "catalogue/theComicPage.h"

#include "catalogue/ToolRunner.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {
// The one-page render, its paths made safe for GhostScript's command line.
QStringList renderArguments(int pageNumber, const QString& pageFile, const QString& bookFile)
{
    // GhostScript reads "%" in an output name as a page-number placeholder; "%%" is a plain "%".
    QString output = pageFile;
    output.replace(QLatin1Char('%'), QLatin1String("%%"));
    // Both paths are absolute, so neither can be taken for an option.
    return modComicHandler::ghostScriptArguments(pageNumber, output, QFileInfo(bookFile).absoluteFilePath());
}
} // namespace

void theComicPage::renderPdfPage(Platform platform) const
{
    QString program;
    if (platform == Platform::Linux)
        program = QStringLiteral("gs");
    else if (platform == Platform::Windows)
        program = modComicHandler::GhostScriptCMDExe;
    if (program.isEmpty() || !myComic || myComic->File.isEmpty())
        return; // Mac OS X renders nothing: its PDF pages have no picture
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
