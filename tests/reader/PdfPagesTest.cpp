#include "ComicReaderTest.h"
#include "ToolRunnerGuard.h"
#include "UnpackGate.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/ProcessToolRunner.h"
#include "reader/PageCache.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <mutex>
#include <utility>

namespace {

int& pageNotShownWarnings()
{
    static int count = 0;
    return count;
}

void countPageNotShown(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("Page not shown")))
        ++pageNotShownWarnings();
}

class PdfPagesAhead : public ComicReaderTest
{
protected:
    // A PDF book of three pages, each saying its number.
    QString threePages()
    {
        const QString pdf = m_source.filePath(QStringLiteral("Three.pdf"));
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPoint(200, 200), QStringLiteral("Page %1").arg(page));
        }
        return pdf;
    }

    QTemporaryDir m_source;
};

TEST_F(PdfPagesAhead, TheNextPageIsRenderedOnAWorkerWithoutAWarning)
{
    const QString pdf = threePages();
    QPointer<frmReader> reader =
        open(modDB::ReturnTheComicFromRowID(insertBook(QStringLiteral("Three"), pdf)));
    ASSERT_EQ(reader->pageCount(), 3);
    pageNotShownWarnings() = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countPageNotShown);
    reader->Timer1_Action();
    reader->pages()->waitForDecodes();
    qInstallMessageHandler(previous);
    EXPECT_EQ(pageNotShownWarnings(), 0);
    EXPECT_TRUE(reader->pages()->isLoaded(1)) << "page 2 rendered and decoded ahead";
    EXPECT_TRUE(QFileInfo::exists(reader->myComic->Pages[1]->TheFile));
    EXPECT_FALSE(QFileInfo::exists(reader->myComic->Pages[2]->TheFile)) << "one page ahead only";
    reader->GoToPage(1);
    EXPECT_EQ(reader->OnPage, 1);
    reader->close();
}

// GhostScript held at a gate before each run, then run for real; the pages each run renders are
// recorded.
std::function<void()>& beforeEachRender()
{
    static std::function<void()> hold;
    return hold;
}

void holdEachRender(std::function<void()> pass)
{
    beforeEachRender() = std::move(pass);
}

class GatedGhostScript : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeoutMs,
                   const WriteBound& bound) override
    {
        // Like the real runner, it runs on a worker while a caller on the window's thread waits.
        return BackgroundWork::run([&] {
            {
                const std::lock_guard guard(m_lock);
                m_pages << arguments.filter(QStringLiteral("-dFirstPage=")).join(QString());
            }
            if (beforeEachRender())
                beforeEachRender()();
            return ProcessToolRunner().run(program, arguments, folder, timeoutMs, bound);
        });
    }
    // How many runs rendered the page.
    int rendersOf(int page)
    {
        const std::lock_guard guard(m_lock);
        return static_cast<int>(m_pages.count(QStringLiteral("-dFirstPage=%1").arg(page)));
    }

private:
    std::mutex m_lock;
    QStringList m_pages;
};

TEST_F(PdfPagesAhead, APageAskedForAgainDuringItsRenderWaitsForThatRender)
{
    // While the first page is rendered for one reader, the window's thread asks for it again: a
    // second reader of the book, or the same reader showing its page again as a refit does. Both
    // must wait for the one render under way; one that blocked the thread on it would never end.
    struct Case
    {
        const char* label;
        bool secondReader;
    };
    const Case cases[] = {{"a second reader", true}, {"the same reader's refit", false}};
    const QString pdf = threePages();
    for (const Case& c : cases) {
        const int row = insertBook(QStringLiteral("Three"), pdf);
        QPointer<frmReader> first = open(modDB::ReturnTheComicFromRowID(row));
        QPointer<frmReader> again = c.secondReader ? open(modDB::ReturnTheComicFromRowID(row)) : first.data();
        ASSERT_EQ(again->pageCount(), 3) << c.label;
        GatedGhostScript ghostScript;
        const ToolRunnerGuard runner(ghostScript);
        UnpackGate gate(&holdEachRender);
        QTimer asker;
        QObject::connect(&asker, &QTimer::timeout, [&] {
            if (gate.arrivals() == 0)
                return;
            asker.stop();
            // Opens only from an event loop run inside the second request's wait.
            gate.openSoon();
            again->GoToPage(again->OnPage);
        });
        asker.start(1);
        first->GoToPage(0);

        EXPECT_FALSE(asker.isActive()) << c.label << ": the page was asked for again during its render";
        for (frmReader* reader : {first.data(), again.data()}) {
            EXPECT_EQ(reader->OnPage, 0) << c.label;
            EXPECT_FALSE(reader->picviewPage->Picture().isNull()) << c.label;
            reader->pages()->waitForDecodes();
        }
        EXPECT_EQ(ghostScript.rendersOf(1), 1) << c.label << ": every asker got the one render's file";
        first->close();
        again->close();
    }
}
} // namespace
