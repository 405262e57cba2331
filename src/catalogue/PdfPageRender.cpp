#include "catalogue/PdfPageRender.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/GhostScript.h"
#include "catalogue/ToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <mutex>

namespace {
// The renders under way, by page file. An entry goes when its render ends; one whose render threw
// is finished and is taken for none.
struct Renders
{
    std::mutex lock;
    QHash<QString, QFuture<void>> underWay;
};

Renders& renders()
{
    static Renders shared;
    return shared;
}

// The one-page render, its paths made safe for GhostScript's command line.
QStringList renderArguments(int pageNumber, const QString& pageFile, const QString& bookFile)
{
    // Both paths are absolute, so neither can be taken for an option.
    return modComicHandler::ghostScriptArguments(pageNumber, modComicHandler::ghostScriptOutputName(pageFile),
                                                 QFileInfo(bookFile).absoluteFilePath());
}
} // namespace

bool PdfPageRender::ensure(const QString& bookFile, const QString& pageFile, Platform platform)
{
    QFuture<void> render;
    {
        const std::lock_guard guard(renders().lock);
        const auto running = renders().underWay.constFind(pageFile);
        if (running != renders().underWay.constEnd() && !running->isFinished()) {
            render = *running;
        } else {
            // No render writes the file now, so a file there is whole.
            if (QFileInfo::exists(pageFile))
                return true;
            render = BackgroundWork::start([=] {
                PdfPageRender::render(bookFile, pageFile, platform);
                const std::lock_guard ended(renders().lock);
                renders().underWay.remove(pageFile);
            });
            renders().underWay.insert(pageFile, render);
        }
    }
    BackgroundWork::waitFor(render);
    return QFileInfo::exists(pageFile);
}

void PdfPageRender::render(const QString& bookFile, const QString& pageFile, Platform platform)
{
    const QString program = modComicHandler::ghostScriptProgram(platform);
    if (program.isEmpty() || bookFile.isEmpty())
        return;
    bool isNumber = false;
    const QString name = QFileInfo(pageFile).fileName();
    const int pageNumber = name.left(std::max<qsizetype>(0, name.size() - 4)).toInt(&isNumber);
    if (!isNumber || pageNumber < 1)
        return;
    const QFileInfo page(pageFile);
    const ToolResult run =
        ToolRunner::current().run(program, renderArguments(pageNumber, page.absoluteFilePath(), bookFile),
                                  page.absolutePath(), ToolTimeouts::kPageRender, WriteBound::fixed());
    // GhostScript exits 0 for a page past the end or a damaged file, writing nothing; a run cut
    // short may leave part of a file, which must not pass for the page.
    if (!run.finished())
        QFile::remove(pageFile);
}
