#include "catalogue/DeviceExport.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/BookFiles.h"
#include "catalogue/DeviceConversion.h"
#include "catalogue/WholeFile.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/frmSync.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace modComicHandler {

namespace {

// What one export did: the conversion's scratch folder, and why the export failed, if it did.
struct Outcome
{
    QString scratch;
    QString failure;
};

// Copies a file into a device folder under the device form of its name. Empty when the copy is in
// place, else why it is not.
QString copyToDevice(const QString& source, const QString& folder)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return QStringLiteral("%1 is missing.").arg(from.fileName());
    if (from.size() == 0)
        return QStringLiteral("%1 is empty.").arg(from.fileName());
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The device has no folder %1.").arg(QDir::toNativeSeparators(folder));
    const QString target = QDir(folder).filePath(deviceFileName(from.fileName()));
    return BackgroundWork::run([&] { return WholeFile::copy(source, target); });
}

Outcome copyConverted(const DeviceFile& converted, const QString& folder)
{
    if (!converted.failure.isEmpty())
        return {converted.scratch, converted.failure};
    return {converted.scratch, copyToDevice(converted.file, folder)};
}

Outcome copyAsItIs(const QString& bookFile, const QString& folder)
{
    return {QString(), copyToDevice(bookFile, folder)};
}

// Runs the export's work while the progress window shows the book's name.
template <typename Work> Outcome underProgressWindow(const theComic& book, Work work)
{
    const QPointer<frmSync> sync = frmSync::instance();
    sync->lblStatus->setText(QStringLiteral("Exporting ") + book.Name + QStringLiteral(" to device..."));
    const Outcome outcome = work();
    if (sync)
        sync->close();
    return outcome;
}

// Removes what the export left in the book's work folder: all of it, or only the conversion's
// scratch folder while a reader shows pages from the rest. A folder that stays goes with Temp at
// the next quit or start.
void removeWorkFolder(int rowId, const QString& scratch)
{
    const QString folder = WorkFolder::users(rowId) > 0 ? scratch : WorkFolder::pathFor(rowId);
    if (!WorkFolder::removeFolder(folder))
        qCWarning(lcCatalogue).noquote()
            << "Left in place after" << WorkFolder::kRemoveTries << "tries:" << folder;
}

void finishExport(const theComic& book, const Outcome& outcome)
{
    removeWorkFolder(book.dbRowID, outcome.scratch);
    if (outcome.failure.isEmpty())
        return;
    qCWarning(lcCatalogue).noquote() << "Exporting" << book.File << "failed:" << outcome.failure;
    Prompt::show(QStringLiteral("Exporting ") + book.Name + QStringLiteral(" to device failed: ") +
                 outcome.failure);
}

} // namespace

void CopyComicToKindle(const ComicPtr& book, const QString& device, QWidget* progSync)
{
    const QPointer<QWidget> busy = progSync;
    if (busy)
        busy->setVisible(true);
    const QString documents = QDir(device).filePath(QStringLiteral("documents"));
    const QString kind = BookFiles::extensionOf(book->File);
    const Outcome outcome = underProgressWindow(*book, [&]() -> Outcome {
        if (kind == QLatin1String(".pdf"))
            return copyConverted(ConvertPDFToText(book), documents);
        if (kind == QLatin1String(".txt"))
            return copyAsItIs(book->File, documents);
        return {};
    });
    if (busy)
        busy->setVisible(false);
    finishExport(*book, outcome);
}

void CopyComicToSonyPR505(const ComicPtr& book, const QString& device)
{
    const QString kind = BookFiles::extensionOf(book->File);
    const Outcome outcome = underProgressWindow(*book, [&]() -> Outcome {
        if (kind == QLatin1String(".cbr"))
            return copyConverted(ConvertComicCBRToPDF(book), device);
        if (kind == QLatin1String(".cbz"))
            return copyConverted(ConvertComicCBZToPDF(book), device);
        if (kind == QLatin1String(".pdf") || kind == QLatin1String(".txt"))
            return copyAsItIs(book->File, device);
        return {};
    });
    finishExport(*book, outcome);
}

} // namespace modComicHandler
