// Extracts every entry of the fuzzer's bytes, as the worker does, into a fresh folder inside a
// fresh parent. Anything that appears in the parent beside that folder, or any link below it, is a
// fault: extraction must never write outside its destination.
#include "zip/MemoryFile.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A new folder in the temporary folder, for one input.
fs::path freshParent()
{
    std::string pattern = (fs::temp_directory_path() / "quarvel-extract-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void fail(const char* what, const fs::path& p)
{
    std::fprintf(stderr, "extraction escaped its folder: %s %s\n", what, p.c_str());
    std::abort();
}

void checkContained(const fs::path& parent, const fs::path& destination)
{
    for (const auto& item : fs::directory_iterator(parent))
        if (item.path() != destination)
            fail("beside the destination:", item.path());
    if (!fs::exists(destination))
        return;
    for (const auto& item : fs::recursive_directory_iterator(destination))
        if (item.is_symlink())
            fail("link made:", item.path());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Each input's folder is removed before it returns: a forked run ends without running exit
    // handlers, so nothing can be left for the end of the process.
    const fs::path parent = freshParent();
    const fs::path destination = parent / "pages";
    fs::create_directories(destination);

    ZipArchive archive;
    if (archive.Open(std::make_unique<MemoryFile>(std::string(reinterpret_cast<const char*>(data), size)))) {
        const int32_t count = archive.EntryCount();
        for (int32_t i = 1; i <= count; ++i) {
            const auto entry = archive.Entry(i);
            (void)entry->Extract(entry->MakeDestination(destination, false), false);
        }
        archive.Close();
    }
    checkContained(parent, destination);
    std::error_code ec;
    fs::remove_all(parent, ec);
    if (ec)
        std::fprintf(stderr, "could not remove %s: %s\n", parent.c_str(), ec.message().c_str());
    return 0;
}
