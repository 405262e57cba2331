// zipx list ARCHIVE: one line per entry (raw path, size, compressed size, CRC-32 in hex, method),
// separated by tabs. Exits with 1 and the library's message when the archive cannot be opened.
// zipx extract ARCHIVE DEST: extracts every entry into DEST through the extraction worker, as the
// book loader does. Exits with 1 and the message when the archive cannot be opened or an entry fails.
// zipx add ARCHIVE FOLDER: creates the archive, or opens an existing one for writing, and adds the
// folder's contents with names relative to the folder.
// zipx compact ARCHIVE: packs the members of an archive, leaving out the bytes nothing refers to.
// Both exit with 1 and the library's message when a step fails.
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipThread.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fputs("usage: zipx list ARCHIVE\n       zipx extract ARCHIVE DEST\n       zipx add ARCHIVE FOLDER\n"
               "       zipx compact ARCHIVE\n",
               stderr);
    return 2;
}

void appendField(std::string& out, uint32_t value, int base)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    out += '\t';
    out.append(digits, end);
}

int list(const char* file)
{
    ZipArchive archive;
    if (!archive.Open(std::filesystem::path(file), ZipArchive::EncodedAsUnicode())) {
        std::fprintf(stderr, "zipx: %s: %s\n", file, archive.ErrorMessage().c_str());
        return 1;
    }
    std::string out;
    const int32_t count = archive.EntryCount();
    for (int32_t i = 1; i <= count; ++i) {
        const auto entry = archive.Entry(i);
        out += entry->RawPath().bytes();
        appendField(out, static_cast<uint32_t>(entry->Size()), 10);
        appendField(out, static_cast<uint32_t>(entry->CompressedSize()), 10);
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", entry->z_Header().uint32At(ZipRecords::Central::Crc));
        out += '\t';
        out += crc;
        appendField(out, static_cast<uint32_t>(entry->CompressionMethod()), 10);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int extract(const char* file, const char* destination)
{
    auto archive = std::make_shared<ZipArchive>();
    if (!archive->Open(std::filesystem::path(file), ZipArchive::EncodedAsUnicode())) {
        std::fprintf(stderr, "zipx: %s: %s\n", file, archive->ErrorMessage().c_str());
        return 1;
    }
    bool reported = false;
    ZipThread worker([&](const std::string& msg) {
        std::fprintf(stderr, "zipx: %s\n", msg.c_str());
        reported = true;
    });
    worker.Decompress(archive, std::filesystem::path(destination), false);
    while (!worker.AllDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return reported ? 1 : 0;
}

int failed(const char* file, const ZipArchive& archive)
{
    std::fprintf(stderr, "zipx: %s: %s\n", file, archive.ErrorMessage().c_str());
    return 1;
}

int add(const char* file, const char* folder)
{
    ZipArchive archive;
    if (!archive.Open(std::filesystem::path(file), true, ZipArchive::EncodedAsUnicode()))
        return failed(file, archive);
    // As other Unix archivers do: the files keep their modes.
    archive.PreserveUnixPermissions(true);
    // The files added before a failure stay, as the walk leaves them.
    if (!archive.AddFolderContents(std::filesystem::path(folder), EncodedText(), ZipArchive::MacBinarySmart(),
                                   false))
        return failed(file, archive);
    return archive.Close() ? 0 : failed(file, archive);
}

int compact(const char* file)
{
    ZipArchive archive;
    if (!archive.Open(std::filesystem::path(file), true, ZipArchive::EncodedAsUnicode()))
        return failed(file, archive);
    if (!archive.Compact())
        return failed(file, archive);
    return archive.Close() ? 0 : failed(file, archive);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return list(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0)
        return extract(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "add") == 0)
        return add(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "compact") == 0)
        return compact(argv[2]);
    return usage();
}
