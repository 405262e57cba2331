#include "catalogue/DeviceConversion.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/BookFiles.h"
#include "catalogue/NativePath.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/PdfTools.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/ZipLoaders.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>
#include <vector>

namespace modComicHandler {

namespace {

// The pages a device gets: grey, at 288 dots per inch, three quarters of their size.
const QStringList kGreyOptions = {QStringLiteral("-colorspace"), QStringLiteral("gray"),
                                  QStringLiteral("-density"),    QStringLiteral("288"),
                                  QStringLiteral("-resize"),     QStringLiteral("75%")};
constexpr int kPageDensity = 288;
// Pages per run of mogrify: keeps every command line far below the system's limit, however long
// the book.
constexpr int kPagesPerRun = 100;

const QString kStagedFolder = QStringLiteral("pages");
const QString kGreyFolder = QStringLiteral("grey");

DeviceFile failure(const QString& scratch, const QString& why)
{
    qCWarning(lcCatalogue).noquote() << "Conversion for the device failed:" << why;
    return {QString(), why, scratch};
}

// A folder of the conversion's own, new for each conversion, inside the work folder.
QString makeScratchFolder(const QString& workFolder)
{
    QTemporaryDir scratch(QDir(workFolder).filePath(QStringLiteral("device-XXXXXX")));
    if (!scratch.isValid())
        return {};
    scratch.setAutoRemove(false);
    return scratch.path();
}

// One picture handed to ImageMagick: the name made for it and the reader ImageMagick must use.
struct StagedPicture
{
    QString name;
    QString coder;
};

struct Staging
{
    std::vector<StagedPicture> pictures; // each picture file once
    QStringList pdfPages;                // the staged name of every page, in page order
    QString failure;
};

// ImageMagick picks its reader by a file's content unless told, and some of its readers run
// scripts or other programs. A page is read as the picture its content shows, and only if that is
// one of the page kinds, told apart by Qt's own readers.
QString coderFor(const QByteArray& format)
{
    if (format == "jpeg")
        return QStringLiteral("JPEG");
    if (format == "png" || format == "gif" || format == "bmp")
        return QString::fromLatin1(format.toUpper());
    return {};
}

// A second name inside the staging folder for a page file, or a copy where the file system has no
// links.
bool stage(const QString& page, const QString& stagedFile)
{
    std::error_code ec;
    std::filesystem::create_hard_link(NativePath::fromQString(page), NativePath::fromQString(stagedFile), ec);
    if (!ec)
        return true;
    return std::filesystem::copy_file(NativePath::fromQString(page), NativePath::fromQString(stagedFile),
                                      ec) &&
           !ec;
}

// Gives every page picture a made-up name in the staging folder (a page file that serves twice
// keeps one name), so no name from the archive ever reaches ImageMagick's command line. Slow on a
// big book: it runs on a worker.
Staging stagePages(const theComic& book, const QString& stagingFolder)
{
    Staging staging;
    QHash<QString, QString> stagedAs;
    for (const auto& page : book.Pages) {
        const QString file = page->TheFile;
        if (const auto known = stagedAs.constFind(file); known != stagedAs.constEnd()) {
            staging.pdfPages << known.value();
            continue;
        }
        const QByteArray format = QImageReader::imageFormat(file);
        const QString coder = coderFor(format);
        if (coder.isEmpty()) {
            staging.failure = QStringLiteral("The page %1 is no JPEG, PNG, GIF or BMP picture.")
                                  .arg(QFileInfo(file).fileName());
            return staging;
        }
        const QString name = QStringLiteral("%1.%2")
                                 .arg(staging.pictures.size() + 1, 6, 10, QLatin1Char('0'))
                                 .arg(format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format));
        if (!stage(file, QDir(stagingFolder).filePath(name))) {
            staging.failure =
                QStringLiteral("The page %1 could not be prepared.").arg(QFileInfo(file).fileName());
            return staging;
        }
        staging.pictures.push_back({name, coder});
        staging.pdfPages << name;
        stagedAs.insert(file, name);
    }
    return staging;
}

// Runs mogrify over the staged pictures, a batch at a time, writing the grey pictures into the
// grey folder beside the staging folder. Empty when every run worked, else why one did not.
QString greyPages(const Staging& staging, const QString& stagingFolder)
{
    const auto count = static_cast<qsizetype>(staging.pictures.size());
    for (qsizetype first = 0; first < count; first += kPagesPerRun) {
        QStringList arguments = kGreyOptions;
        arguments << QStringLiteral("-path") << QStringLiteral("../") + kGreyFolder;
        for (qsizetype i = first; i < std::min(first + kPagesPerRun, count); ++i)
            arguments << staging.pictures[i].coder + QLatin1Char(':') + staging.pictures[i].name;
        const ToolResult run = ToolRunner::current().run(QStringLiteral("mogrify"), arguments, stagingFolder,
                                                         ToolTimeouts::kGreyPages);
        if (!run.exitedCleanly())
            return run.reason();
    }
    return {};
}

// A page's size on paper: its pixels at the device's density.
QPageSize paperSizeOf(const QSize& pixels)
{
    const QSizeF points(pixels.width() * 72.0 / kPageDensity, pixels.height() * 72.0 / kPageDensity);
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

// Writes the grey pictures, in page order, as the pages of one PDF file, each page the size of its
// picture. Qt writes the PDF itself: ImageMagick may not (the system's policy forbids it on many
// installs) and would need every page on one command line. Runs on a worker. Empty when the file
// was written whole, else why not.
QString writeGreyPdf(const QStringList& pages, const QString& greyFolder, const QString& pdfFile)
{
    QPdfWriter pdf(pdfFile);
    pdf.setResolution(kPageDensity);
    pdf.setPageMargins(QMarginsF());
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QImageReader reader(QDir(greyFolder).filePath(pages[i]));
        QImage picture = reader.read();
        if (picture.isNull())
            return QStringLiteral("The greyed page %1 could not be read: %2")
                .arg(i + 1)
                .arg(reader.errorString());
        picture.convertTo(QImage::Format_Grayscale8);
        pdf.setPageSize(paperSizeOf(picture.size()));
        const bool pageStarted = i == 0 ? painter.begin(&pdf) : pdf.newPage();
        if (!pageStarted)
            return QStringLiteral("The PDF file could not be written.");
        painter.drawImage(pdf.pageLayout().fullRectPixels(kPageDensity), picture);
    }
    if (!painter.end())
        return QStringLiteral("The PDF file could not be written.");
    return {};
}

// Unpacks the comic with the loader given, then makes its pages into one grey PDF file.
DeviceFile convertComicToPdf(const ComicPtr& book, Loader unpack)
{
    unpack(book, /*importFlag=*/false);
    if (book->Pages.empty())
        return failure({}, QStringLiteral("No pages were found in the book."));
    book->AlphebatizePages();
    const QString scratch = makeScratchFolder(WorkFolder::pathFor(book->dbRowID));
    if (scratch.isEmpty())
        return failure({}, QStringLiteral("The work folder could not be written to."));
    const QDir folder(scratch);
    const QString staging = folder.filePath(kStagedFolder);
    const QString grey = folder.filePath(kGreyFolder);
    if (!OwnerOnly::makeFolder(staging) || !OwnerOnly::makeFolder(grey))
        return failure(scratch, QStringLiteral("The work folder could not be written to."));

    const Staging staged = BackgroundWork::run([&] { return stagePages(*book, staging); });
    if (!staged.failure.isEmpty())
        return failure(scratch, staged.failure);
    if (const QString why = greyPages(staged, staging); !why.isEmpty())
        return failure(scratch, why);
    const QString pdf = folder.filePath(deviceFileName(book->Name + QStringLiteral(".pdf")));
    const QString why = BackgroundWork::run([&] { return writeGreyPdf(staged.pdfPages, grey, pdf); });
    if (!why.isEmpty())
        return failure(scratch, why);
    return {pdf, QString(), scratch};
}

} // namespace

QString deviceFileName(const QString& name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString safe = name;
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || refused.contains(c))
            c = QLatin1Char('_');
    }
    return safe;
}

DeviceFile ConvertPDFToText(const ComicPtr& book)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(book->dbRowID, book->File);
    if (!work.outcome.ready())
        return failure({}, QStringLiteral("The work folder could not be made."));
    // A folder that a reader holds is kept as it is and may lack the copy.
    const QString pdf = QFileInfo(work.copy).isFile() ? work.copy : book->File;
    const QString scratch = makeScratchFolder(work.folder);
    if (scratch.isEmpty())
        return failure({}, QStringLiteral("The work folder could not be written to."));
    const QString text = QDir(scratch).filePath(deviceFileName(BookFiles::textFileNameOf(book->File)));
    const ToolResult run = runPdfToText(pdf, text, scratch);
    if (!run.exitedCleanly())
        return failure(scratch, run.reason());
    return {text, QString(), scratch};
}

DeviceFile ConvertComicCBRToPDF(const ComicPtr& book)
{
    return convertComicToPdf(book, LoadComicFileCBRLinux);
}

DeviceFile ConvertComicCBZToPDF(const ComicPtr& book)
{
    return convertComicToPdf(book, LoadComicFileCBZLinux);
}

} // namespace modComicHandler
