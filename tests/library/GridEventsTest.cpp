/*
 * Drives the library window's thumbnail grid through its signals and events and checks where each
 * one leads: a double-click or Read Book to a reader, a drop to an import, a contextual click to
 * the book menu. SetUp swaps the two reader windows for recorders that append what they were
 * handed to opened, so tests read results from that list. TearDown puts back empty handlers, the
 * menu popper included, before the base class tears down. Books get real files through
 * addBookFile, which copies a source into the test home and points the row's FullPath at the copy.
 */
#include "LibraryTestSupport.h"

#include "GhostScriptGuard.h"

#include "catalogue/theComic.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {
// What a reader window was handed: its kind, the book's name and its page files in order.
struct Opened
{
    QString kind;
    QString name;
    QStringList pages;
};

// Keeps only each page's file name, so the list compares with bare names such as "1.png" whatever
// folder holds the pages.
QStringList pageNames(const theComic& comic)
{
    QStringList names;
    for (const auto& page : comic.Pages)
        names << QFileInfo(page->TheFile).fileName();
    return names;
}

// Sends a drop of the mime data to the grid; answers whether the grid took the drag when it entered.
bool dropOnGrid(TolThumbnailView* grid, QMimeData* mime)
{
    // The drop is sent even when the enter was refused, so a test can show that a refused drag
    // imports nothing.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &drop);
    return enter.isAccepted();
}

class GridEvents : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The first handler stands for the comic reader and the second for the text reader; the
        // kind string records which slot the window called.
        frmMain::setReaderWindows({[this](std::shared_ptr<theComic> c) {
                                       opened.append({"comic", c->Name, pageNames(*c)});
                                   },
                                   [this](std::shared_ptr<theComic> c) {
                                       opened.append({"text", c->Name, pageNames(*c)});
                                   }});
    }
    void TearDown() override
    {
        // The recorders capture this, and the fixture is gone once the test ends, so they must not
        // outlive it in the window.
        frmMain::setReaderWindows({});
        frmMain::setMenuPopper({});
        LibraryTest::TearDown();
    }

    // A book whose file is a copy of a fixture (or the given text), named after the file.
    int addBookFile(const QString& name, const QString& source)
    {
        const int rowId = addBook(name);
        const QString file = QDir(home()).filePath(name);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns int;
        // a failed copy is reported and the row id still returned.
        EXPECT_TRUE(QFile::copy(source, file));
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("UPDATE Comics SET FullPath=? WHERE rowid=?"));
        q.addBindValue(file);
        q.addBindValue(rowId);
        EXPECT_TRUE(q.exec());
        return rowId;
    }

    QList<Opened> opened;
};
} // namespace

TEST_F(GridEvents, ADoubleClickOpensTheReaderThatSuitsTheBook)
{
    const QString text = QDir(home()).filePath(QStringLiteral("source.txt"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("Once upon a time");
    textFile.close();
    // Grid indices 0, 1 and 2 follow this insertion order, as the opened entries checked below
    // show.
    addBookFile(QStringLiteral("pages.cbz"), fixture(QStringLiteral("deflated.cbz")));
    addBookFile(QStringLiteral("story.txt"), text);
    addBookFile(QStringLiteral("book12.pdf"), fixture(QStringLiteral("book12.pdf")));
    window->LoadAllComicsToThumbView();
    ASSERT_EQ(window->theThumbnailView->PictureCount(), 3);

    // Indices -1 and 3 fall outside the three items, so exactly three recordings are expected, in
    // index order.
    for (int index : {-1, 0, 1, 2, 3})
        emit window->theThumbnailView->DoubleClickOnThumb(index);

    ASSERT_EQ(opened.size(), 3) << "nothing for -1 or past the last item";
    EXPECT_EQ(opened[0].kind, "comic");
    EXPECT_EQ(opened[0].pages, QStringList({"._01.jpg", "1.png", "2.png", "10.png"}))
        << "sorted by file name, numbers by value";
    EXPECT_EQ(opened[1].kind, "text");
    EXPECT_EQ(opened[1].name, "story.txt");
    EXPECT_EQ(opened[2].kind, "comic");
    ASSERT_EQ(opened[2].pages.size(), 12);
    EXPECT_EQ(opened[2].pages[1], QStringLiteral("2.jpg")) << "PDF pages stay in page order";
}

TEST_F(GridEvents, PdfBooksOpenByPlatformSection)
{
    const int pdf = addBookFile(QStringLiteral("book12.pdf"), fixture(QStringLiteral("book12.pdf")));
    {
        // With GhostScript made to look missing, the Windows section prompts once and opens no
        // reader.
        GhostScriptGuard missing(false, {});
        window->ReadComicFromRowID(pdf, Platform::Windows);
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(m_prompt.asked.size(), 1u);
        EXPECT_EQ(m_prompt.asked[0].message, "GhostScript required for PDF reading.");
        window->ReadComicFromRowID(pdf, Platform::MacOSX);
        EXPECT_TRUE(opened.isEmpty()) << "the Mac OS X section opens no PDF";
    }
    {
        // Once GhostScript is found, the same Windows call opens one reader.
        GhostScriptGuard found(true, QStringLiteral("gswin32c.exe"));
        window->ReadComicFromRowID(pdf, Platform::Windows);
        EXPECT_EQ(opened.size(), 1);
    }
    // The row just past the PDF's, which the test expects to name no book, read with the default
    // platform.
    window->ReadComicFromRowID(pdf + 1);
    EXPECT_EQ(opened.size(), 1) << "a row that is gone opens nothing";
}

TEST_F(GridEvents, ReadBookActsOnTheDisplayedThumbnailOnlyWhileItNamesAnItem)
{
    addBookFile(QStringLiteral("pages.cbz"), fixture(QStringLiteral("deflated.cbz")));
    window->LoadAllComicsToThumbView();
    // The comma operator sets the index and reads in one loop body; -1 and indices past the single
    // item must both open nothing.
    for (int displayed : {-1, 1, 7})
        window->DisplayedThumbID = displayed, window->ReadSelectedComic();
    EXPECT_TRUE(opened.isEmpty());
    // Selecting through the grid's signal is what sets DisplayedThumbID here.
    emit window->theThumbnailView->ThumbSelected(0);
    EXPECT_EQ(window->DisplayedThumbID, 0);
    window->ReadSelectedComic();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(GridEvents, DroppedFilesAndFoldersAreImportedInOneRunAndTextIsRefused)
{
    const QString folder = home() + QStringLiteral("/drop");
    QDir().mkpath(folder + QStringLiteral("/inner"));
    for (const char* book : {"/a.cbz", "/b.cbz", "/inner/c.cbz", "/inner/d.cbz"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("deflated.cbz")), folder + QLatin1String(book)));
    window->LoadAllComicsToThumbView();

    auto* text = new QMimeData;
    text->setText(QStringLiteral("1"));
    // Plain text and a web URL are both refused at drag enter; the libraryPaths check below covers
    // both drops.
    EXPECT_FALSE(dropOnGrid(window->theThumbnailView, text));
    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("https://example.org/book.cbz"))});
    EXPECT_FALSE(dropOnGrid(window->theThumbnailView, web));
    EXPECT_TRUE(libraryPaths().isEmpty());

    auto* files = new QMimeData;
    // The folder is walked, so its two inner books join the two dropped files in one import.
    files->setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/a.cbz")),
                    QUrl::fromLocalFile(folder + QStringLiteral("/b.cbz")),
                    QUrl::fromLocalFile(folder + QStringLiteral("/inner"))});
    EXPECT_TRUE(dropOnGrid(window->theThumbnailView, files));
    QStringList imported = libraryPaths();
    // Sorted because the test asserts which books were imported, not the order they were stored
    // in.
    imported.sort();
    EXPECT_EQ(imported, QStringList({folder + "/a.cbz", folder + "/b.cbz", folder + "/inner/c.cbz",
                                     folder + "/inner/d.cbz"}));
    EXPECT_EQ(window->theThumbnailView->PictureCount(), 4) << "each imported book joins the grid";
    // The events take the mime data by pointer without owning it, so the test deletes them.
    delete files;
    delete text;
    delete web;
}

TEST_F(GridEvents, AContextualClickShowsTheBookMenuForAnyIndex)
{
    QList<QMenu*> shownMenus;
    // Records the menu instead of popping it up; TearDown clears this handler.
    frmMain::setMenuPopper([&](QMenu* menu) { shownMenus << menu; });
    // Neither index names an item here, and the same book menu is expected for both.
    emit window->theThumbnailView->ContextualClickOnThumb(-1);
    emit window->theThumbnailView->ContextualClickOnThumb(3);
    EXPECT_EQ(shownMenus, QList<QMenu*>({window->cmmThumb, window->cmmThumb}));
}
