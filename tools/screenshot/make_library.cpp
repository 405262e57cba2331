// Fills the data folder under HOME with a small library for the README screenshot: a new library
// imports the welcome book, then the import window takes a folder of a few generated comics and a
// text book; two collections and a bookmark follow. The first-run welcome is marked as seen, so
// the library window shows alone.
//   quarvel_screenshot_library WELCOME_CBZ
#include "app/EasyPrefs.h"
#include "app/modPrefs.h"
#include "catalogue/DataFolder.h"
#include "catalogue/frmImport.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>

namespace {
// A cover page: a coloured ground, a band and the title.
QImage page(const QString& title, const QColor& ground)
{
    QImage picture(600, 900, QImage::Format_RGB32);
    picture.fill(ground);
    QPainter g(&picture);
    g.fillRect(QRect(0, 560, 600, 180), ground.darker(160));
    g.setBrush(ground.lighter(150));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QPoint(300, 300), 190, 190);
    QFont font = g.font();
    font.setPixelSize(64);
    font.setBold(true);
    g.setFont(font);
    g.setPen(Qt::white);
    g.drawText(QRect(20, 580, 560, 140), Qt::AlignCenter | Qt::TextWordWrap, title);
    return picture;
}

// A comic book of two pages packed as a CBZ.
void makeComic(const QString& folder, const QString& title, const QColor& ground)
{
    const QString pages = folder + QStringLiteral("/pages-") + title;
    QDir().mkpath(pages);
    page(title, ground).save(pages + QStringLiteral("/01.jpg"), "JPEG");
    page(title + QStringLiteral(" 2"), ground.darker(130)).save(pages + QStringLiteral("/02.jpg"), "JPEG");
    const QString book = folder + QLatin1Char('/') + title + QStringLiteral(".cbz");
    QProcess::execute(QStringLiteral("python3"),
                      {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-c"), book,
                       pages + QStringLiteral("/01.jpg"), pages + QStringLiteral("/02.jpg")});
    QDir(pages).removeRecursively();
}

int rowOf(const char* name)
{
    QSqlQuery q(modDB::TheDB());
    q.prepare(QStringLiteral("select rowid from Comics where Name=?"));
    q.addBindValue(QLatin1String(name));
    if (!q.exec() || !q.next())
        qFatal("%s was not imported", name);
    return q.value(0).toInt();
}

void addCollection(const QString& name, const QList<int>& books)
{
    QSqlQuery q(modDB::TheDB());
    q.prepare(QStringLiteral("Insert into Collections (Name) Values (?)"));
    q.addBindValue(name);
    q.exec();
    const QVariant collection = q.lastInsertId();
    for (const int book : books) {
        q.prepare(
            QStringLiteral("Insert into ComicsInCollection (comicsDBRowID,CollectionsDBRowID) Values (?,?)"));
        q.addBindValue(book);
        q.addBindValue(collection);
        q.exec();
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WELCOME_CBZ\n", argv[0]);
        return 2;
    }
    EasyPrefs::InitPrefFile(QStringLiteral("QuarvelPrefs"));
    modPrefs::ReadAllPrefs();
    modPrefs::prefFirstRun = false;
    modPrefs::WriteAllPrefs();
    modDB::setWelcomeBook(QString::fromLocal8Bit(argv[1]));
    modDB::InitDB();

    const QString books = QDir::homePath() + QStringLiteral("/Books");
    QDir().mkpath(books);
    makeComic(books, QStringLiteral("Harbour Lights"), QColor(30, 90, 150));
    makeComic(books, QStringLiteral("Kestrel"), QColor(170, 80, 30));
    makeComic(books, QStringLiteral("Night Train"), QColor(50, 40, 90));
    makeComic(books, QStringLiteral("The Garden"), QColor(40, 120, 60));
    QFile story(books + QStringLiteral("/A Short Story.txt"));
    story.open(QIODevice::WriteOnly);
    story.write("Once upon a time.\n");
    story.close();
    frmImport::importItems({books});

    addCollection(QStringLiteral("Favourites"), {rowOf("Harbour Lights"), rowOf("The Garden")});
    addCollection(QStringLiteral("To read"), {rowOf("Kestrel"), rowOf("Night Train")});
    modDB::AddUpdateBookmark(rowOf("Welcome"), 2);
    QDir(modDB::tempFolderPath()).removeRecursively();
    return 0;
}
