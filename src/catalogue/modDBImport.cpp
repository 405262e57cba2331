#include "catalogue/modDBImport.h"

#include "Logging.h"
#include "catalogue/ArchiveCover.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/Covers.h"
#include "catalogue/PageFile.h"
#include "catalogue/Pictures.h"
#include "catalogue/RegularFile.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/frmImport.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace modDB {

namespace {

const QString kFileError = QStringLiteral("Error: There was an error with this file: ");
const QString kSuccess = QStringLiteral("Successful import: ");

void step(const ImportSteps& steps, int value)
{
    if (steps.progress)
        steps.progress(value);
}

void logLine(const ImportSteps& steps, const QString& line)
{
    if (steps.log)
        steps.log(line);
}

void logFailure(const ImportSteps& steps, const QString& line)
{
    logLine(steps, line);
    if (steps.failed)
        steps.failed();
}

// A book's row as the import finds it: its id, and the name it holds, which the user may have
// changed since the book came in.
struct HeldRow
{
    int id = 0;
    QString name;
};

// The row of the book at the path; none when the library does not hold it.
std::optional<HeldRow> rowOf(const QString& path)
{
    QSqlQuery q(TheDB());
    q.prepare(QStringLiteral("select * from Comics WHERE FullPath=?"));
    q.addBindValue(path);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return HeldRow{q.value(QStringLiteral("rowid")).toInt(), q.value(QStringLiteral("Name")).toString()};
}

// Whether the library holds the book with a cover file that reads as the grid reads it (one in
// another format than JPEG is rewritten as JPEG, as the grid does). A book whose cover file is gone
// or no longer reads is left out of the grid, and a cover made anew from its file is the only way
// back: its import goes on.
bool holdsWithReadableCover(const std::optional<HeldRow>& row)
{
    QImage picture;
    return row && Covers::isPicture(row->id, CoverFilePath(row->id), picture);
}

std::shared_ptr<theComic> newRecord(const QString& path)
{
    auto comic = std::make_shared<theComic>();
    comic->File = path;
    const QString fileName = QFileInfo(path).fileName();
    comic->Name = fileName.left(std::max<qsizetype>(fileName.size() - 4, 0));
    return comic;
}

// Whether the book's cover may come straight from its archive: a ZIP archive that the library
// reads gives the same cover as the book's unpacked pages, and the others are refused by it.
bool readsFromArchive(const QString& file, Platform platform)
{
    return modComicHandler::loadersFor(file, platform).bookType == BookTypeComic;
}

// The picture of the first page that decodes, null when none does; and whether the search ended at
// a page whose making was cut short.
struct FirstPicture
{
    QImage picture = {};
    bool cutShort = false;
};

// Pages are tried in page order after the sort. A page whose outside tool did not end (stopped, or
// out of its time) ends the search, as the next page would hold on that tool as long: no further
// page is made.
FirstPicture firstPicture(theComic& comic, Platform platform)
{
    comic.AlphebatizePages();
    for (const auto& page : comic.Pages) {
        const PageFile::State file = PageFile::await(comic, page->TheFile, platform);
        if (file == PageFile::State::CutShort)
            return {.cutShort = true};
        // A page whose file did not come is not asked for again, which would make it again.
        if (file != PageFile::State::There)
            continue;
        const QImage picture = page->TheImage(platform);
        if (!picture.isNull())
            return {.picture = picture};
    }
    return {};
}

// The first page that decodes, found on a worker (a PDF page rendered there first) while the
// window's thread waits as it waits for the book's load: a render can hold on its tool to the tool's
// time limit, so the import window's Cancel, which stops the tool, is acted on meanwhile
// (HeldInput::Answering). The quit is not: that window is application-modal, and keeps the quit
// from the program while it is up. The record is the import's own, which nothing the user does
// reaches.
FirstPicture firstPictureOffTheWindow(const std::shared_ptr<theComic>& comic, Platform platform)
{
    return BackgroundWork::runStoppable([comic, platform] { return firstPicture(*comic, platform); });
}

// A book's cover: the picture, and a file it was written to ahead of the row (none yet, or none
// when writing it failed). Without a picture, what tells why: whether the book was found to hold
// pages at all, why its work folder or its copy there was not made, whether the making of a page
// was cut short, and why the ZIP library left it to unpacking, when it did. Every member has a
// default, so that a cover names only what it has.
struct Cover
{
    QImage picture = {};
    QString file = {};
    bool foundPages = false;
    QString nothingToUnpack = {};
    bool cutShort = false;
    QString refused = {};
    WorkStops::Stopping stopped = WorkStops::Stopping::No; // why the book's load was stopped
};

// The book opened as far as its cover needs: the cover made from its first page that decodes,
// none when no loader takes the file or no page decodes. A comic archive the ZIP library reads is
// not unpacked at all.
Cover coverOf(std::shared_ptr<theComic> comic, Platform platform)
{
    QString refused;
    if (readsFromArchive(comic->File, platform)) {
        const ArchiveCover::Result read = ArchiveCover::read(comic->File);
        if (read.outcome != ZipFirstPage::Outcome::Refused)
            return {.picture = read.cover,
                    .file = read.coverFile,
                    .foundPages = read.outcome != ZipFirstPage::Outcome::NoPages};
        qCDebug(lcCatalogue).noquote()
            << "The cover of" << comic->File << "is not read from its archive:" << read.reason;
        refused = read.reason;
    }
    comic = modComicHandler::LoadComicFile(comic, /*importFlag=*/true, platform);
    if (!comic)
        return {.refused = refused};
    // The import's Cancel stopped the load: what it left is no book's.
    if (const auto stopping = WorkStops::stoppingFor(bookInProgressFolder());
        comic->Pages.empty() && stopping != WorkStops::Stopping::No)
        return {.refused = refused, .stopped = stopping};
    const bool foundPages = !comic->Pages.empty();
    const FirstPicture first = firstPictureOffTheWindow(comic, platform);
    return {.picture = ScaleComicPage(first.picture),
            .foundPages = foundPages,
            .nothingToUnpack = comic->folderOutcome.whyNothingToUnpack(),
            .cutShort = first.cutShort,
            .refused = refused};
}

QString whatWasFound(const Cover& cover)
{
    if (cover.stopped != WorkStops::Stopping::No)
        return QStringLiteral("its load was stopped ") + WorkStops::why(cover.stopped);
    // The loaders had nothing to look in: the book itself may be whole.
    if (!cover.nothingToUnpack.isEmpty())
        return cover.nothingToUnpack;
    if (cover.cutShort)
        return QStringLiteral("the making of a page did not end, and no further page was tried");
    return cover.foundPages ? QStringLiteral("none of its pages decodes as a picture")
                            : QStringLiteral("no page was found in it");
}

// Why the book file cannot be opened (it is gone, no regular file stands there, or the system says
// why); empty when it opens. The open waits on nothing: one of a pipe put at the book's path would
// wait for a writer, and the windows with it.
QString whyNotOpened(const QString& bookFile)
{
    QFile book;
    return RegularFile::open(book, bookFile).why();
}

// Why a book gave no cover: why its file cannot be opened, else what was found in it and what the
// ZIP library said of it.
QString whyNoCover(const QString& bookFile, const Cover& cover)
{
    if (const QString notOpened = whyNotOpened(bookFile); !notOpened.isEmpty())
        return notOpened;
    const QString found = whatWasFound(cover);
    if (cover.refused.isEmpty())
        return found;
    return found + QStringLiteral("; the ZIP library refused it: ") + cover.refused;
}

// Renames the cover made ahead into place as the book's cover file, or where that cannot be done,
// writes the cover there anew; either way no half-written cover file ever stands there. False when
// neither worked.
bool placeCover(const theComic& comic, const Cover& cover, const char* format)
{
    const bool placed =
        Covers::place(cover.file, comic.dbRowID) || WriteCoverFile(comic.dbRowID, cover.picture, format);
    if (!placed)
        qCWarning(lcCatalogue).noquote()
            << "The cover of" << comic.File << "could not be written to" << CoverFilePath(comic.dbRowID);
    return placed;
}

// Inserts the book's row and puts its cover file in place before the row is committed, so that a
// run cut short or a full disk never leaves a row without a cover: such a row is never shown until
// the book is imported again. Whether the book is already in the library is asked again in the
// same transaction, so that nothing that stored it since the first look (while its cover was made)
// gets it added twice. Nothing of the window runs in between, so no other statement joins the
// transaction.
struct Stored
{
    bool alreadyThere = false;
    bool inserted = false;
    bool committed = false;
};
Stored insertWithCover(theComic& comic, const Cover& cover, const char* format)
{
    Stored stored;
    QSqlQuery insert(TheDB());
    if (TheDB().transaction()) {
        stored.alreadyThere = rowOf(comic.File).has_value();
        if (stored.alreadyThere) {
            TheDB().rollback();
            Covers::discard(cover.file);
            return stored;
        }
        insert.prepare(QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)"));
        insert.addBindValue(comic.Name);
        insert.addBindValue(comic.File);
        stored.inserted = insert.exec();
    }
    if (!stored.inserted)
        qCWarning(lcCatalogue).noquote()
            << "Inserting" << comic.File << "failed:" << TheDB().lastError().text()
            << insert.lastError().text();
    if (stored.inserted) {
        comic.dbRowID = insert.lastInsertId().toInt();
        const bool placed = placeCover(comic, cover, format);
        stored.committed = placed && TheDB().commit();
        if (placed && !stored.committed)
            qCWarning(lcCatalogue).noquote()
                << "Committing" << comic.File << "failed:" << TheDB().lastError().text();
    }
    if (!stored.committed) {
        TheDB().rollback();
        Covers::discard(cover.file);
        if (stored.inserted)
            QFile::remove(CoverFilePath(comic.dbRowID));
    }
    return stored;
}

// Puts a cover made anew in place for a row the library holds already, whose cover file is gone or
// no longer reads; the row stays as it is, and the book is told under the name it holds.
Stored replaceCover(theComic& comic, const HeldRow& row, const Cover& cover, const char* format)
{
    comic.dbRowID = row.id;
    comic.Name = row.name;
    Stored stored;
    stored.committed = placeCover(comic, cover, format);
    if (!stored.committed)
        Covers::discard(cover.file);
    return stored;
}

// The row and its cover (or, for a row already there, its cover alone), then the news of it; false
// when the book was not stored: with the error line logged, or without a word when it was in the
// library already.
bool storeBook(theComic& comic, const std::optional<HeldRow>& row, Cover cover, const char* format,
               const ImportSteps& steps)
{
    if (cover.file.isEmpty())
        cover.file = BackgroundWork::run([&] { return Covers::prepare(cover.picture, format); });
    const Stored stored =
        row ? replaceCover(comic, *row, cover, format) : insertWithCover(comic, cover, format);
    if (stored.alreadyThere)
        return false;
    step(steps, 3);
    if (stored.inserted)
        step(steps, 4);
    if (!stored.committed) {
        logFailure(steps, kFileError + QFileInfo(comic.File).fileName());
        return false;
    }
    step(steps, 5);
    if (steps.stored)
        steps.stored(comic, cover.picture);
    step(steps, 6);
    return true;
}

// The window's line for a book that could not be opened is a fixed text: the log tells why, and
// shows it under any rules.
void logOpenError(const QString& path, const QString& why, const ImportSteps& steps)
{
    qCWarning(lcCatalogue).noquote() << "Importing" << path << "failed:" << why;
    logFailure(steps, openErrorLine(QFileInfo(path).fileName()));
}

void logSuccess(const QString& path, const ImportSteps& steps)
{
    logLine(steps, kSuccess + QFileInfo(path).fileName());
    step(steps, 7);
}

QString& welcomeBookChoice()
{
    static QString path;
    return path;
}

} // namespace

QString openErrorLine(const QString& fileName)
{
    return QStringLiteral("Error: There was an error openning this file: ") + fileName;
}

void setWelcomeBook(const QString& path)
{
    welcomeBookChoice() = path;
}

QString welcomeBook()
{
    if (!welcomeBookChoice().isEmpty())
        return welcomeBookChoice();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Welcome.cbz"));
}

void importWelcomeBook()
{
    if (QFileInfo(welcomeBook()).isFile())
        frmImport::importItems({welcomeBook()});
}

QString bookInProgressFolder()
{
    // The book has no row until it is stored: its record holds row id 0 meanwhile.
    return WorkFolder::pathFor(0);
}

void readCoverAhead(const QString& file, Platform platform)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (readsFromArchive(path, platform) && !holdsWithReadableCover(rowOf(path)))
        ArchiveCover::readAhead(path);
}

void AddComicToDBFromFile(const QString& file, Platform platform, const ImportSteps& steps)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const std::optional<HeldRow> row = rowOf(path);
    if (holdsWithReadableCover(row))
        return;
    auto comic = newRecord(path);
    const Cover cover = coverOf(comic, platform);
    step(steps, 2);
    if (cover.picture.isNull()) {
        logOpenError(path, whyNoCover(path, cover), steps);
        return;
    }
    if (!storeBook(*comic, row, cover, "JPEG", steps))
        return;
    modComicHandler::CleanUpTempZero();
    logSuccess(path, steps);
}

void AddBookToDBFromFile(const QString& file, Platform platform, const ImportSteps& steps)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const std::optional<HeldRow> row = rowOf(path);
    if (holdsWithReadableCover(row))
        return;
    auto comic = newRecord(path);
    // The text loader only names the type; the record is used as it comes.
    modComicHandler::LoadComicFile(comic, /*importFlag=*/true, platform);
    step(steps, 2);
    // Nothing reads a text book before its reader opens it: it is taken only when a regular file opens
    // at its path, or a pipe or a folder put there would be stored as a book.
    if (const QString notOpened = whyNotOpened(path); !notOpened.isEmpty()) {
        logOpenError(path, notOpened, steps);
        return;
    }
    if (!storeBook(*comic, row, {.picture = ScaleComicPage(MakeCoverPictureFromName(comic->Name))},
                   kDefaultPictureFormat, steps))
        return;
    logSuccess(path, steps);
}

} // namespace modDB
