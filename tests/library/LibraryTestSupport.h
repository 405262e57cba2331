/*
 * Gives each library test a fresh library, opened on top of the catalogue fixture, with helpers
 * that add books, book files, covers and collections straight through the database and read back
 * what the thumbnail grid shows. SetUp opens the library and clears the shared search string
 * before it takes the library window. TearDown clears that string again before the catalogue
 * teardown, so no search carries from one test to the next. Book files are numbered in the test's
 * home folder from a counter kept by each fixture. A PrintTo overload in Qt's namespace makes
 * failures print QStrings as quoted text.
 */
#pragma once

#include "../catalogue/CatalogueTestSupport.h"
#include "catalogue/Covers.h"

#include "controls/TolThumbnailPicture.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSqlQuery>

#include <ostream>

// The searchable fields of a test book besides its name.
struct Fields
{
    QString publisher{};
    QString notes{};
    QString publishDate{};
};

// A library of the test's own, filled through the catalogue's routines, shown in the one library
// window.
class LibraryTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        openNewLibrary();
        // Cleared before the window is taken, so a search left by an earlier test cannot carry
        // into this one.
        modDB::theSearchString.clear();
        window = frmMain::instance();
    }
    void TearDown() override
    {
        modDB::theSearchString.clear();
        CatalogueTest::TearDown();
    }

    // A book with a book file in the test's folder and a cover written in the given format.
    int addBook(const QString& name, const Fields& fields = {})
    {
        // The default cover is cover(0), written as JPEG.
        return addBook(name, fields, cover(0), "JPEG");
    }
    int addBook(const QString& name, const Fields& fields, const QImage& coverPicture,
                const char* coverFormat)
    {
        // m_books is incremented before use, so the first book is book1.cbz and the second is
        // book2.cbz. Names never repeat within one fixture.
        const QString file = home() + QStringLiteral("/book%1.cbz").arg(++m_books);
        QFile book(file);
        // Opening for writing creates an empty file, so the stored FullPath names a file that
        // exists.
        EXPECT_TRUE(book.open(QIODevice::WriteOnly));
        const int rowId = insertBook(name, file);
        QSqlQuery q(modDB::TheDB());
        // Set in a second step, because insertBook takes only the name and the file.
        q.prepare(QStringLiteral("UPDATE Comics SET Publisher=?, Notes=?, PublishDate=? WHERE rowid=?"));
        q.addBindValue(fields.publisher);
        q.addBindValue(fields.notes);
        q.addBindValue(fields.publishDate);
        q.addBindValue(rowId);
        EXPECT_TRUE(q.exec());
        // Written only once the row exists, because the cover is keyed by the row id.
        EXPECT_TRUE(modDB::WriteCoverFile(rowId, coverPicture, coverFormat));
        return rowId;
    }

    static QString bookFile(int rowId)
    {
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("select FullPath from Comics where rowid=?"));
        q.addBindValue(rowId);
        // Empty when the query fails or no row has that id.
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }

    static int addCollection(const QList<int>& books)
    {
        QSqlQuery q(modDB::TheDB());
        // Every collection is named 'Shelf'; the returned row id is what tells collections apart.
        EXPECT_TRUE(q.exec(QStringLiteral("Insert into Collections (Name) Values ('Shelf')")));
        const int collection = q.lastInsertId().toInt();
        for (const int book : books) {
            q.prepare(QStringLiteral(
                "Insert into ComicsInCollection (comicsDBRowID,CollectionsDBRowID) Values (?,?)"));
            q.addBindValue(book);
            q.addBindValue(collection);
            EXPECT_TRUE(q.exec());
        }
        return collection;
    }

    // A cover picture told apart by its number, its shape and, above 200 pixels, its reduction.
    static QImage cover(int n, QSize size = {120, 180})
    {
        QImage picture(size, QImage::Format_RGB32);
        // For n=0 the hue is 0 and the value is 60; for n=1 the hue is 47 and the value is 73. The
        // modulos keep the hue within 0-359 and the value within 60-249.
        picture.fill(QColor::fromHsv(n * 47 % 360, 180, 60 + n * 13 % 190));
        // Every seventh row gets a dot every fifth pixel, starting at (n + y) mod 5, so pictures
        // with a different n differ in pattern as well as in colour.
        for (int y = 0; y < size.height(); y += 7)
            for (int x = (n + y) % 5; x < size.width(); x += 5)
                picture.setPixelColor(x, y, QColor::fromHsv(n * 91 % 360, 255, 255));
        return picture;
    }

    // The grid's captions in order.
    QStringList shown() const
    {
        QStringList names;
        // Captions are read by index, so the list follows the grid's order.
        for (int i = 0; i < window->theThumbnailView->PictureCount(); ++i)
            names << window->theThumbnailView->ThumbnailPictureAtIndex(i)->Name;
        return names;
    }

    // Taken from the window's single instance in SetUp; the fixture does not delete it.
    frmMain* window = nullptr;

private:
    int m_books = 0;
};

// Declared in Qt's namespace so that gtest finds it for QString through argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
