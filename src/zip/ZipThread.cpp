#include "zip/ZipThread.h"

#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipPlatform.h"

#include <cstdio>
#include <optional>

namespace fs = std::filesystem;

ZipThread::ZipThread(Reporter reporter, Platform section) : reporter(std::move(reporter)), section(section)
{
    closeProgressWindow();
}

ZipThread::~ZipThread()
{
    Wait();
    // An archive that outlives its monitor must not report to a worker that is gone.
    if (const auto archive = monitored.lock(); archive && archive->ProgressMonitor() == this)
        archive->SetProgressMonitor(nullptr);
}

void ZipThread::Wait()
{
    if (thread.joinable())
        thread.join();
}

void ZipThread::Decompress(std::shared_ptr<ZipArchive> archive, const fs::path& destination, bool macBinary)
{
    // A task still running reads these as it goes, and raises AllDone when it ends.
    Wait();
    zar = std::move(archive);
    dest = destination;
    decodeMacBinary = macBinary;
    doCompress = false;
    start();
}

void ZipThread::Compress(std::shared_ptr<ZipArchive> archive, const fs::path& item, bool aliases,
                         int32_t mbMode)
{
    Wait();
    zar = std::move(archive);
    source = item;
    followAliases = aliases;
    mb_mode = mbMode;
    doCompress = true;
    start();
}

// The caller has waited for the last task to end.
void ZipThread::start()
{
    AllDone = false;
    failedEntry.reset();
    thread = std::thread([this] { Event_Run(); });
}

void ZipThread::Event_Run()
{
    std::optional<std::string> unexpected;
    try {
        if (doCompress)
            compressTask();
        else
            decompressTask();
        closeProgressWindow();
    } catch (const std::exception& e) {
        unexpected = e.what();
    } catch (...) {
        unexpected = "unknown exception";
    }
    if (unexpected)
        reportUnexpected(*unexpected);
    AllDone = true;
}

// A task that ends in an exception it did not expect still closes its archive and says why; the
// reporter itself failing must not keep AllDone from being raised.
void ZipThread::reportUnexpected(const std::string& what) noexcept
{
    try {
        closeProgressWindow();
    } catch (...) {
        zar.reset();
    }
    try {
        showError(std::string("Unexpected error (exception) while ") +
                  (doCompress ? "packing: " : "extracting: ") + what);
    } catch (...) {
        // Nobody is left to tell.
    }
}

void ZipThread::decompressTask()
{
    // An archive that never opened has already been reported by whoever opened it.
    if (!zar || !zar->IsOpen())
        return;
    const int64_t needed = zar->DeclaredSize();
    setTotal(static_cast<double>(needed));
    // Declared sizes beyond the free space (a bomb of overlapping members, say) are refused before
    // anything is written.
    if (!enoughSpaceFor(needed))
        return;

    bool namesTruncated = false;
    for (int32_t i = 1; i <= zar->EntryCount(); ++i) {
        const auto entry = zar->Entry(i);
        const fs::path target = entry->MakeDestination(dest, false);
        if (!entry->Extract(target, decodeMacBinary)) {
            failedEntry = EntryFailure{entry->RawPath().toUtf8(), static_cast<uint32_t>(entry->Size()),
                                       entry->InflatesPastSize()};
            showError("Extraction of \"" + entry->RawPath().toUtf8() + "\" failed: " + entry->ErrorMessage());
            return;
        }
        if (nameShortened(target))
            namesTruncated = true;
    }
    if (!zar->Close())
        showError(zar->ErrorMessage());
    else if (namesTruncated)
        showError(
            "One or more extracted files may have truncated names because they were longer than 31 bytes");
}

// A Mac file system may keep fewer characters of a long name than it was given; the name the user
// is shown then differs in length from the item's own.
bool ZipThread::nameShortened(const fs::path& item) const
{
    if (section != Platform::MacOSX)
        return false;
    const auto characters = [](const std::string& name) {
        return TextCodec::decode(name, TextEncoding::UTF8).size();
    };
    return characters(item.filename().string()) != characters(zar->data().platform().displayName(item));
}

// Adds the item at the archive's root, then a folder's contents below it, and closes the archive,
// which writes its directory.
void ZipThread::compressTask()
{
    bool failed = false;
    double size = zar->CalcItemSize(source, mb_mode);
    const bool folder = fs::is_directory(source);
    if (folder)
        size += zar->CalcFolderSize(source, followAliases, mb_mode);
    if (size < 0) {
        showError("data exceeds archive limit of 2GB");
        failed = true;
    } else {
        setTotal(size);
    }
    std::shared_ptr<ZipEntry> root;
    if (!failed) {
        const int32_t index = zar->AddItemToRoot(source, mb_mode);
        failed = index < 1;
        if (failed)
            showError(zar->ErrorMessage());
        else
            root = zar->Entry(index);
    }
    if (!failed && folder && !zar->AddFolderContents(source, root->RawPath(), mb_mode, followAliases)) {
        showError(zar->ErrorMessage());
        failed = true;
    }
    if (!zar->Close() && !failed)
        showError(zar->ErrorMessage());
}

bool ZipThread::enoughSpaceFor(int64_t bytes)
{
    // The destination may not exist yet: ask the nearest folder that does.
    fs::path probe = dest;
    std::error_code ec;
    while (!probe.empty() && !fs::exists(probe, ec) && probe != probe.parent_path())
        probe = probe.parent_path();
    const fs::space_info space = fs::space(probe.empty() ? fs::path(".") : probe, ec);
    if (ec || static_cast<uintmax_t>(bytes) <= space.available)
        return true;
    showError("Extraction of \"" + zar->data().theFile.filename().string() + "\" failed: its entries need " +
              std::to_string(bytes) + " bytes, but the destination has only " +
              std::to_string(space.available) + " bytes free");
    return false;
}

void ZipThread::openProgressWindow(const std::shared_ptr<ZipArchive>& archive)
{
    archive->SetProgressMonitor(this);
    monitored = archive;
}

void ZipThread::setTotal(double t)
{
    total = t;
    finished = 0;
}

// Counts an entry once, at the report that it is complete; never asks the archive to stop.
void ZipThread::zipProgress(ZipEntry*, int32_t entryTotal, int32_t done, bool&)
{
    if (done == entryTotal)
        finished = finished + entryTotal;
}

void ZipThread::ZipFileError(const fs::path&, int32_t, const std::string&, bool&) {}

void ZipThread::ZipFileStarting(const fs::path&, bool&) {}

void ZipThread::closeProgressWindow()
{
    if (zar)
        zar->Close(); // closing twice is harmless; a failure was reported by the task
    zar.reset();
}

void ZipThread::showError(const std::string& msg)
{
    if (reporter)
        reporter(msg);
    else
        std::fprintf(stderr, "%s\n", msg.c_str());
}
