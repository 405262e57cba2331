#include "zip/ZipThread.h"

#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"

#include <cstdio>
#include <optional>

namespace fs = std::filesystem;

ZipThread::ZipThread(Reporter reporter) : reporter(std::move(reporter))
{
    closeProgressWindow();
}

ZipThread::~ZipThread()
{
    if (thread.joinable())
        thread.join();
}

void ZipThread::Decompress(std::shared_ptr<ZipArchive> archive, const fs::path& destination, bool macBinary)
{
    if (thread.joinable())
        thread.join();
    AllDone = false;
    zar = std::move(archive);
    dest = destination;
    decodeMacBinary = macBinary;
    thread = std::thread([this] { Event_Run(); });
}

void ZipThread::Event_Run()
{
    std::optional<std::string> unexpected;
    try {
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
        showError("Unexpected error (exception) while extracting: " + what);
    } catch (...) {
        // Nobody is left to tell.
    }
}

void ZipThread::decompressTask()
{
    // An archive that never opened has already been reported by whoever opened it.
    if (!zar || !zar->IsOpen())
        return;
    int64_t needed = 0;
    for (int32_t i = 1; i <= zar->EntryCount(); ++i)
        needed += static_cast<uint32_t>(zar->Entry(i)->Size());
    // Declared sizes beyond the free space (a bomb of overlapping members, say) are refused before
    // anything is written.
    if (!enoughSpaceFor(needed))
        return;

    for (int32_t i = 1; i <= zar->EntryCount(); ++i) {
        const auto entry = zar->Entry(i);
        const fs::path target = entry->MakeDestination(dest, false);
        if (!entry->Extract(target, decodeMacBinary)) {
            showError("Extraction of \"" + entry->RawPath().toUtf8() + "\" failed: " + entry->ErrorMessage());
            return;
        }
    }
    if (!zar->Close())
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

// The program shows no progress: the worker is never installed as an archive's monitor.
void ZipThread::zipProgress(ZipEntry*, int32_t, int32_t, bool&) {}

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
