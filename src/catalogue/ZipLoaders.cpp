// The ZIP loaders on the program's own ZIP library: the Mac OS X and Windows sections' loader, and
// the Linux section's, which hands an archive the library refuses to the unzip tool.
#include "catalogue/ZipLoaders.h"
#include "catalogue/TestHook.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/NativePath.h"
#include "catalogue/PageWalk.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/UnpackTools.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/ZipFailureLog.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "zip/ZipArchive.h"
#include "zip/ZipThread.h"

#include <QStringList>

#include <mutex>
#include <optional>

namespace modComicHandler {

namespace {

TestHook& beforeZipLibraryUnpack()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// The encoding the ZIP library reads entry names in.
TextEncoding selectedEncoding(const ZipArchive& archive)
{
    return archive.EncodedAsUnicode();
}

// What the user is told after an unpacking, in order.
struct ZipUnpacking
{
    bool opened = false;
    QStringList messages; // why the copy did not open, or each of the worker's messages
    std::optional<ZipThread::EntryFailure> failedEntry;
};

// Opens the copy and extracts it into the work folder with the library's worker; runs off the
// user-interface thread. The worker's messages wait for the end of its task: message boxes
// belong to the user-interface thread, and the user learns the same things in the same order.
ZipUnpacking unpackWithZipLibrary(const QString& copy, const QString& folder)
{
    beforeZipLibraryUnpack().run();
    ZipUnpacking result;
    auto archive = std::make_shared<ZipArchive>();
    if (!archive->Open(NativePath::fromQString(copy), selectedEncoding(*archive))) {
        result.messages << QString::fromStdString(archive->ErrorMessage());
        logZipFailureDetail(copy, *archive);
        return result;
    }
    result.opened = true;
    std::mutex lock; // the worker reports from a thread of its own
    {
        ZipThread worker([&](const std::string& msg) {
            const std::lock_guard guard(lock);
            result.messages << QString::fromStdString(msg);
        });
        worker.Decompress(std::move(archive), NativePath::fromQString(folder), /*decodeMacBinary=*/false);
        worker.Wait();
        result.failedEntry = worker.FailedEntry();
    }
    return result;
}

// A member whose data goes on past its declared size makes the book damaged there: its pages
// before that member are all it has, and no other reader is offered it, for another would write
// what the library refused. True when the unpacking ended so.
bool refusedAsDamaged(const ZipUnpacking& unpacking, const QString& copy)
{
    if (!unpacking.failedEntry || !unpacking.failedEntry->inflatesPastSize)
        return false;
    UnpackSpace::refuseMemberPastSize(copy, QString::fromStdString(unpacking.failedEntry->path),
                                      unpacking.failedEntry->declaredSize);
    return true;
}

// Unpacks a fresh work folder's copy off the user-interface thread.
ZipUnpacking unpackOffTheUiThread(const WorkFolder::Prepared& work)
{
    return BackgroundWork::run([&] { return unpackWithZipLibrary(work.copy, work.folder); });
}

} // namespace

// The Mac OS X and Windows sections' ZIP loader: the program's own ZIP library unpacks the copy,
// then the page walk takes the pictures.
ComicPtr LoadComicFileCBZWin(ComicPtr comic, bool importFlag)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(*comic);
    if (!work.outcome.loaderGoesOn())
        return comic;
    // A folder that a reader still shows is read as it is, not unpacked again.
    if (work.outcome.madeAfresh()) {
        const ZipUnpacking unpacking = unpackOffTheUiThread(work);
        for (const QString& message : unpacking.messages) {
            qCDebug(lcCatalogue).noquote() << "Unpacking" << work.copy << "failed:" << message;
            Prompt::show(message);
        }
        refusedAsDamaged(unpacking, work.copy);
        // A copy that did not open holds nothing to walk.
        if (!unpacking.opened)
            return comic;
    }
    return LoadComicLooperLinux(comic, importFlag, work.folder);
}

void setBeforeZipLibraryUnpack(std::function<void()> hold)
{
    beforeZipLibraryUnpack().set(std::move(hold));
}

ComicPtr LoadComicFileCBZLinux(ComicPtr comic, bool importFlag)
{
    const WorkFolder::Prepared work = WorkFolder::prepare(*comic);
    if (!work.outcome.loaderGoesOn())
        return comic;
    if (!work.outcome.madeAfresh())
        return LoadComicLooperLinux(comic, importFlag, work.folder);
    const ZipUnpacking unpacking = unpackOffTheUiThread(work);
    if ((unpacking.opened && unpacking.messages.isEmpty()) || refusedAsDamaged(unpacking, work.copy))
        return LoadComicLooperLinux(comic, importFlag, work.folder);
    for (const QString& message : unpacking.messages)
        qCDebug(lcCatalogue).noquote()
            << "The ZIP library refused" << work.copy << "(" << message << "); unzip unpacks it";
    // unzip unpacks the same copy afresh, once what the library made of it is gone.
    if (!WorkFolder::keepOnlyTheCopy(work))
        return comic;
    return unzipTheCopy(comic, importFlag, work);
}

} // namespace modComicHandler
