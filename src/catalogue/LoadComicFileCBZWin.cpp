#include "catalogue/modComicHandler.h"

#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "zip/ZipArchive.h"
#include "zip/ZipThread.h"

#include <QFile>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <thread>

namespace modComicHandler {

namespace {

std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The encoding the ZIP library reads entry names in.
TextEncoding selectedEncoding(const ZipArchive& archive)
{
    return archive.EncodedAsUnicode();
}

// Opens the copy and extracts it into the work folder with the library's worker, then shows what
// went wrong. The worker's messages wait for the end of its task: message boxes belong to this
// thread, and the user learns the same things in the same order.
void unpackWithZipLibrary(const WorkFolder::Prepared& work)
{
    auto archive = std::make_shared<ZipArchive>();
    if (!archive->Open(localPath(work.copy), selectedEncoding(*archive)))
        Prompt::show(QString::fromStdString(archive->ErrorMessage()));

    std::mutex lock;
    QStringList messages;
    ZipThread worker([&](const std::string& msg) {
        const std::lock_guard guard(lock);
        messages << QString::fromStdString(msg);
    });
    worker.Decompress(archive, localPath(work.folder), /*decodeMacBinary=*/false);
    archive.reset();
    // The worker raises AllDone on every path by which its task ends.
    while (!worker.AllDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const QString& message : messages)
        Prompt::show(message);
}

} // namespace

// The Mac OS X and Windows sections' ZIP loader: the program's own ZIP library unpacks the copy,
// then the page walk takes the pictures.
ComicPtr LoadComicFileCBZWin(ComicPtr comic, bool importFlag)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(comic->dbRowID, comic->File);
    if (!work.ok)
        return comic;
    // A folder that a reader still shows is read as it is, not unpacked again.
    if (work.fresh)
        unpackWithZipLibrary(work);
    return LoadComicLooperLinux(comic, importFlag, work.folder);
}

} // namespace modComicHandler
