#include "library/frmMain.h"

#include "FileDialogsGuard.h"
#include "HomeGuard.h"
#include "PromptGuard.h"
#include "WelcomeBookGuard.h"
#include "catalogue/modDB.h"
#include "controls/TolThumbnailPicture.h"
#include "controls/TolThumbnailView.h"
#include "library/DeviceBox.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QStringList rowsOf(QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text() + QLatin1Char('=') + list->item(i)->data(Qt::UserRole).toString();
    return rows;
}

// A library of the test's own in a fresh data folder.
class frmMainLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modDB::InitDB();
        ASSERT_TRUE(modDB::isConnected());
    }
    void TearDown() override { modDB::TheDB().close(); }

    static void exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery q(modDB::TheDB());
        q.prepare(statement);
        for (const QVariant& value : values)
            q.addBindValue(value);
        ASSERT_TRUE(q.exec()) << statement.toStdString();
    }

    HomeGuard m_home;
    PromptGuard m_prompt;
    WelcomeBookGuard m_welcome{m_home.path() + QStringLiteral("/no-welcome.cbz")};
};
} // namespace

TEST(frmMain, TheGridFollowsEveryEdgeOfTheWindow)
{
    frmMain* window = frmMain::instance();
    EXPECT_EQ(window, frmMain::instance());
    EXPECT_EQ(window->windowTitle(), "Quarvel");
    window->show(); // as the Open handling does
    for (const QSize size : {QSize(900, 500), QSize(740, 380), QSize(100, 80)}) {
        window->resize(size);
        QApplication::processEvents();
        const QSize area = window->centralWidget()->size();
        const QRect grid = window->theThumbnailView->geometry();
        EXPECT_EQ(grid.left(), 128) << size.width();
        EXPECT_EQ(grid.top(), 0) << size.width();
        EXPECT_EQ(grid.width(), std::max(area.width() - 128, 0)) << size.width();
        EXPECT_EQ(grid.height(), area.height()) << size.width();
    }
}

TEST(frmMain, TheAccessorCreatesTheWindowWithoutShowingIt)
{
    delete frmMain::instance();
    ASSERT_FALSE(frmMain::exists());
    EXPECT_FALSE(frmMain::instance()->isVisible());
    EXPECT_TRUE(frmMain::exists());
}

TEST(frmMain, AMenuBarWithoutAnItemItBindsIsReported)
{
    auto* bar = new QMenuBar;
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    for (const char* name : {"FileAddComic", "FileAddFolderofBooks", "FileRemoveComic", "FileAddCollection",
                             "FileRemoveCollection", "FileReadComic", "HelpAbout"})
        file->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    EXPECT_EQ(frmMain::instance()->installMenuBar(bar), QStringList{QStringLiteral("FileComicInfo")});
}

TEST_F(frmMainLists, RefillsKeepTheSelectedRowAndSkipMissingBooks)
{
    exec(QStringLiteral("Insert into Collections (Name) Values ('One')"));
    exec(QStringLiteral("Insert into Collections (Name) Values ('Two')"));
    frmMain* window = frmMain::instance();
    QListWidget* collections = window->listCollections;
    collections->clear();
    window->RefreshCategoryListFromDB();
    EXPECT_EQ(rowsOf(collections), QStringList({"All Books=0", "One=1", "Two=2"}));
    EXPECT_EQ(collections->currentRow(), 0);
    collections->setCurrentRow(2);
    window->RefreshCategoryListFromDB();
    EXPECT_EQ(collections->currentRow(), 2);
    exec(QStringLiteral("DELETE FROM Collections WHERE rowid=2"));
    window->RefreshCategoryListFromDB();
    EXPECT_EQ(collections->currentRow(), 0) << "the noted row is gone";

    const QString present = m_home.path() + QStringLiteral("/here.cbz");
    QFile(present).open(QIODevice::WriteOnly);
    const QString insert = QStringLiteral("Insert into Comics (Name,FullPath,BookMark) Values (?,?,?)");
    exec(insert, {QStringLiteral("Here"), present, 4});
    exec(insert, {QStringLiteral("Gone"), m_home.path() + QStringLiteral("/gone.cbz"), 2});
    exec(insert, {QStringLiteral("Unmarked"), present, 0});
    window->RefreshBookmarkListFromDB();
    EXPECT_EQ(rowsOf(window->listBookmarks), QStringList{QStringLiteral("Here=1")});
}

TEST_F(frmMainLists, WithoutAConnectionOnlyAllBooksIsListed)
{
    modDB::TheDB().close();
    frmMain* window = frmMain::instance();
    window->RefreshCategoryListFromDB();
    window->RefreshBookmarkListFromDB();
    EXPECT_EQ(rowsOf(window->listCollections), QStringList{QStringLiteral("All Books=0")});
    EXPECT_EQ(window->listBookmarks->count(), 0);
    EXPECT_EQ(window->listCollections->currentRow(), 0);
}

TEST_F(frmMainLists, TheDeviceBoxExportsTheGridsSelectionAndThePollRunsEverySecond)
{
    frmMain* window = frmMain::instance();
    EXPECT_EQ(window->timeKindle->interval(), 1000);
    EXPECT_TRUE(window->timeKindle->isActive());
    EXPECT_EQ(window->grpDevice->lblDevice->text(), QStringLiteral("Not Connected"));
    EXPECT_TRUE(window->grpDevice->progSync->isHidden());
    window->timeKindle->stop(); // the test's own Kindle is not at the Kindle's path

    QTemporaryDir kindle;
    ASSERT_TRUE(QDir(kindle.path()).mkdir(QStringLiteral("documents")));
    window->grpDevice->KindleMounted(true, kindle.path());
    const QString insert = QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)");
    TolThumbnailView* grid = window->theThumbnailView;
    grid->RemoveAllThumbs();
    for (const QString name : {"a.txt", "b.txt", "c.txt"}) {
        QFile book(m_home.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(book.open(QIODevice::WriteOnly));
        book.write("text");
        exec(insert, {name, book.fileName()});
        grid->AddNewPictureWithDBInfo(QImage(8, 8, QImage::Format_RGB32), name, grid->PictureCount() + 1);
    }
    grid->Selected(0, true);
    grid->Selected(2, true);

    QMimeData dragged;
    dragged.setText(QStringLiteral("1"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->grpDevice, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->grpDevice, &drop);
    QApplication::processEvents();

    EXPECT_EQ(QDir(kindle.path() + QStringLiteral("/documents")).entryList(QDir::Files, QDir::Name),
              QStringList({"a.txt", "c.txt"}));
    window->grpDevice->KindleMounted(false, kindle.path());
    window->timeKindle->start();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(frmMainLists, AddBookAndAddFolderOfBooksAskThenImportIntoTheGrid)
{
    const QString folder = m_home.path() + QStringLiteral("/books");
    QDir().mkpath(folder);
    QImage page(30, 40, QImage::Format_RGB32);
    page.fill(Qt::darkRed);
    ASSERT_TRUE(page.save(folder + QStringLiteral("/01.png")));
    for (const char* book : {"/a.cbz", "/b.cbz"})
        ASSERT_EQ(QProcess::execute(QStringLiteral("zip"), {"-qj", folder + QLatin1String(book),
                                                            folder + QStringLiteral("/01.png")}),
                  0);
    auto* bar = new QMenuBar;
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    for (const char* name : {"FileAddComic", "FileAddFolderofBooks", "FileRemoveComic", "FileAddCollection",
                             "FileRemoveCollection", "FileReadComic", "FileComicInfo", "HelpAbout"})
        file->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    frmMain* window = frmMain::instance();
    window->installMenuBar(bar);
    window->theThumbnailView->RemoveAllThumbs();
    const auto trigger = [bar](const char* item) {
        bar->findChild<QAction*>(QLatin1String(item))->trigger();
    };
    const auto books = [] {
        QSqlQuery q(modDB::TheDB());
        q.exec(QStringLiteral("select Name from Comics ORDER BY rowid"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    };

    FileDialogsGuard dialogs;
    trigger("FileAddFolderofBooks"); // cancelled
    EXPECT_EQ(
        dialogs.folderRequests,
        QStringList{QStringLiteral("Select a folder|Choose the folder that contains books or comics you "
                                   "would like to add to Quarvel.|Select")});
    EXPECT_TRUE(books().isEmpty());

    dialogs.file = folder + QStringLiteral("/a.cbz");
    trigger("FileAddComic");
    EXPECT_EQ(books(), QStringList{QStringLiteral("a")});

    dialogs.folder = folder;
    trigger("FileAddFolderofBooks");
    EXPECT_EQ(books(), QStringList({"a", "b"})) << "a.cbz is there already";
    ASSERT_EQ(window->theThumbnailView->PictureCount(), 2);
    EXPECT_EQ(window->theThumbnailView->ThumbnailPictureAtIndex(1)->Name, QStringLiteral("b"));
}
