// Collections on a 30,000-book library: 1,000 books selected in the grid are dropped on a
// collection row through the list's real drop, each membership committed on its own, and that
// collection is then filled into the grid. Beside them, in the same run, the floor: the same
// membership statements and a select of the collection's books as plain SQL through the same
// connection, in one transaction. Each figure is the median of several rounds, every round on an
// empty membership table.
// Goal: drop + fill <= 3 x the floor.
//   collections_bench [rounds]      (5 rounds without an argument)

#include "../BenchFigures.h"
#include "../BenchSandbox.h"
#include "catalogue/Covers.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
constexpr int kBooks = 30000;
constexpr int kDropped = 1000;

void exec(QSqlQuery& q)
{
    if (!q.exec())
        qFatal("statement failed: %s", qPrintable(q.lastQuery()));
}

void exec(const QString& statement)
{
    QSqlQuery q(modDB::TheDB());
    if (!q.exec(statement))
        qFatal("statement failed: %s", qPrintable(statement));
}

QString pragma(const char* name)
{
    QSqlQuery q(modDB::TheDB());
    q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    return q.next() ? q.value(0).toString() : QStringLiteral("?");
}

QByteArray coverJpeg()
{
    QImage cover(133, 200, QImage::Format_RGB32);
    cover.fill(QColor(90, 60, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The library's rows in one transaction; every 30th book has its book file and cover, so a fill of
// every book shows those 1,000.
void makeLibrary(const QString& home)
{
    modDB::setWelcomeBook(home + QStringLiteral("/no-welcome.cbz"));
    modDB::InitDB();
    if (!modDB::isConnected())
        qFatal("no library");
    const QString books = home + QStringLiteral("/books");
    QDir().mkpath(books);
    const QByteArray cover = coverJpeg();
    modDB::TheDB().transaction();
    QSqlQuery q(modDB::TheDB());
    q.prepare(QStringLiteral("Insert into Comics (Name,FullPath,Publisher,Notes) Values (?,?,?,?)"));
    for (int i = 1; i <= kBooks; ++i) {
        const QString path = books + QStringLiteral("/Book %1.cbz").arg(i);
        q.addBindValue(QStringLiteral("Book %1 of the library").arg(i));
        q.addBindValue(path);
        q.addBindValue(QStringLiteral("Harbour Comics"));
        q.addBindValue(QStringLiteral("Collected edition, volume %1").arg(i % 40));
        exec(q);
        if (i % (kBooks / kDropped) == 0) {
            writeFile(path, QByteArrayLiteral("PK"));
            writeFile(modDB::CoverFilePath(q.lastInsertId().toInt()), cover);
        }
    }
    modDB::TheDB().commit();
}

// The list's real drop: the grid's drag enters the list, passes over the row and is released.
void dropOnRow(QListWidget* list, int row)
{
    QMimeData dragged;
    dragged.setText(QStringLiteral("1"));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QWidget* rows = list->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &move);
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &drop);
}

int memberships(int collection)
{
    return modDB::CollectionMemberRowIDs(collection).size();
}

struct Floor
{
    double addMs = 0;
    double fillMs = 0;
};

// The same membership statement for each book and a select of the collection's books with the
// columns the fill reads, in one transaction.
Floor plainSql(const QList<int>& books, int collection)
{
    QElapsedTimer timer;
    timer.start();
    modDB::TheDB().transaction();
    QSqlQuery add(modDB::TheDB());
    add.prepare(QStringLiteral("Insert into ComicsInCollection (comicsDBRowID,CollectionsDBRowID) "
                               "SELECT ?,? WHERE NOT EXISTS (SELECT 1 FROM ComicsInCollection "
                               "WHERE CollectionsDBRowID=? AND comicsDBRowID=?)"));
    for (const int book : books) {
        add.addBindValue(book);
        add.addBindValue(collection);
        add.addBindValue(collection);
        add.addBindValue(book);
        exec(add);
    }
    Floor floor;
    floor.addMs = msSince(timer);
    QSqlQuery fill(modDB::TheDB());
    fill.setForwardOnly(true);
    fill.prepare(QStringLiteral("select c.rowid, c.Name, c.FullPath, c.Publisher, c.Notes from "
                                "ComicsInCollection m JOIN Comics c ON c.rowid = m.comicsDBRowID "
                                "WHERE m.CollectionsDBRowID=? ORDER BY m.rowid"));
    fill.addBindValue(collection);
    exec(fill);
    int rows = 0;
    while (fill.next()) {
        for (int column = 0; column < 5; ++column)
            fill.value(column);
        ++rows;
    }
    modDB::TheDB().commit();
    floor.fillMs = msSince(timer) - floor.addMs;
    if (rows != books.size())
        qFatal("the floor's select found %d books", rows);
    return floor;
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    sandboxForBench(home.path());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    std::fprintf(stderr, "making %d books...\n", kBooks);
    makeLibrary(home.path());
    const int dropped = modDB::AddNewCollection();
    const int floorCollection = modDB::AddNewCollection();

    frmMain* window = frmMain::instance();
    window->show();
    window->RefreshCategoryListFromDB();
    QApplication::processEvents();
    TolThumbnailView& grid = *window->theThumbnailView;
    window->LoadAllComicsToThumbView();
    if (grid.PictureCount() != kDropped)
        qFatal("the grid shows %d books", grid.PictureCount());
    QList<int> books;
    for (int i = 0; i < grid.PictureCount(); ++i) {
        grid.Selected(i, true);
        books << grid.ThumbnailPictureAtIndex(i)->dbRowID;
    }

    std::vector<double> dropMs, fillMs, floorAddMs, floorFillMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        exec(QStringLiteral("DELETE FROM ComicsInCollection"));
        timer.start();
        dropOnRow(window->listCollections, 1);
        dropMs.push_back(msSince(timer));
        timer.restart();
        window->LoadComicsForCatToThumbView(dropped);
        fillMs.push_back(msSince(timer));
        if (memberships(dropped) != kDropped || grid.PictureCount() != kDropped)
            qFatal("the drop added %d books and the fill shows %d", memberships(dropped),
                   grid.PictureCount());
        // The grid's selection went with the fill: select the books again for the next round.
        for (int i = 0; i < grid.PictureCount(); ++i)
            grid.Selected(i, true);

        exec(QStringLiteral("DELETE FROM ComicsInCollection"));
        const Floor floor = plainSql(books, floorCollection);
        floorAddMs.push_back(floor.addMs);
        floorFillMs.push_back(floor.fillMs);
    }

    const double drop = median(dropMs), fill = median(fillMs);
    const double floorAdd = median(floorAddMs), floorFill = median(floorFillMs);
    std::printf("%d books in the library, %d dropped on a collection, journal_mode=%s synchronous=%s, "
                "median of %d rounds\n\n",
                kBooks, kDropped, qPrintable(pragma("journal_mode")), qPrintable(pragma("synchronous")),
                rounds);
    std::printf("%-44s %12s %12s %8s\n", "figure", "program", "floor", "ratio");
    std::printf("%-44s %12.1f %12.1f %8.1f   (floor: the same statements in one transaction)\n",
                "drop of 1,000 books on a collection (ms)", drop, floorAdd, drop / floorAdd);
    std::printf("%-44s %12.1f %12.1f %8.1f   (floor: one select of the members' rows)\n",
                "fill of that collection (ms)", fill, floorFill, fill / floorFill);
    std::printf("%-44s %12.1f %12.1f %8.1f   goal <= 3\n", "drop + fill (ms)", drop + fill,
                floorAdd + floorFill, (drop + fill) / (floorAdd + floorFill));
    return 0;
}
