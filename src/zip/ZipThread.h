#pragma once

#include "Platform.h"
#include "zip/ZipProgressNotifier.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class ZipArchive;

// Extracts every entry of an opened archive into a folder, or adds a file or folder to an archive
// opened for writing, on a thread of its own. The first entry that fails ends the task with a
// message through the reporter, and so does an exception the task did not expect; AllDone becomes
// true when the task has ended, whichever way, after the archive was closed and every message was
// shown: a waiter that sees it may take the folder, the archive and the messages as final.
//
// The worker keeps the byte counts a progress display would show (`total`, `finished`); it
// counts only while it is an archive's progress monitor (openProgressWindow), and nothing shows them.
class ZipThread : public ZipProgressNotifier
{
public:
    // Shows a message and returns when the user has seen it.
    using Reporter = std::function<void(const std::string& msg)>;

    // Messages go to standard error unless a reporter is given. On a Mac the worker also warns when
    // the file system may have cut extracted names short.
    explicit ZipThread(Reporter reporter = nullptr, Platform section = kBuildPlatform);
    ~ZipThread() override;
    ZipThread(const ZipThread&) = delete;
    ZipThread& operator=(const ZipThread&) = delete;

    // Starts extracting the archive into the folder and returns at once.
    void Decompress(std::shared_ptr<ZipArchive> archive, const std::filesystem::path& destination,
                    bool decodeMacBinary);
    // Starts adding the item (a folder with everything below it) to the archive and returns at once.
    void Compress(std::shared_ptr<ZipArchive> archive, const std::filesystem::path& item, bool followAliases,
                  int32_t mbMode);
    // Returns once the task has ended.
    void Wait();
    void Event_Run();
    void showError(const std::string& msg);

    void zipProgress(ZipEntry* entry, int32_t total, int32_t done, bool& abort) override;
    void ZipFileError(const std::filesystem::path& item, int32_t code, const std::string& msg,
                      bool& abort) override;
    void ZipFileStarting(const std::filesystem::path& item, bool& skip) override;

    std::atomic<bool> AllDone{false};
    // The byte total of the task, and the bytes of the entries the monitored archive reported
    // complete since; a display on another thread may read them while the worker counts.
    std::atomic<double> total{0};
    std::atomic<double> finished{0};

    // The entry whose extraction ended the task, as its caller may act on the kind of damage.
    struct EntryFailure
    {
        std::string path;
        int64_t declaredSize = 0;
        bool inflatesPastSize = false; // its data goes on past the size it declares
    };
    // Read once the task has ended; empty when no entry failed.
    const std::optional<EntryFailure>& FailedEntry() const { return failedEntry; }

protected:
    void decompressTask();
    void compressTask();
    void start();
    // Makes the worker the archive's progress monitor; no window is shown.
    void openProgressWindow(const std::shared_ptr<ZipArchive>& archive);
    void setTotal(double t);
    void closeProgressWindow();
    bool enoughSpaceFor(int64_t bytes);
    void reportUnexpected(const std::string& what) noexcept;

    bool doCompress = false;
    std::shared_ptr<ZipArchive> zar;
    std::filesystem::path dest;
    bool followAliases = false;
    int32_t mb_mode = 0;
    std::filesystem::path source;
    bool decodeMacBinary = false;

private:
    bool nameShortened(const std::filesystem::path& item) const;

    Reporter reporter;
    Platform section;
    std::thread thread;
    // The archive the worker reports for, to be let go of when the worker ends before it.
    std::weak_ptr<ZipArchive> monitored;

    std::optional<EntryFailure> failedEntry;
};
