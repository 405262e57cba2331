// Opens the fuzzer's bytes as an archive, in each name encoding, asks every entry everything the
// reading side answers and decodes it. Any crash, sanitizer report or unexpected exception is a fault.
#include "zip/InfallibleOutput.h"
#include "zip/MemoryFile.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Takes decoded bytes and keeps none of them.
class DiscardingOutput : public InfallibleOutput
{
public:
    bool Write(const std::string&) override { return true; }
};

void decodeEntry(ZipEntry& entry)
{
    (void)entry.Verify();
    std::optional<ByteBuffer> header;
    (void)entry.GetMacBinaryHeader(header);
    DiscardingOutput out;
    DiscardingOutput rsrcOut;
    (void)entry.Extract(true, &out, &rsrcOut, header);
}

void walkEntry(ZipArchive& archive, const ZipEntry& constEntry, ZipEntry& entry)
{
    (void)constEntry.CompressedSize();
    (void)constEntry.Size();
    (void)constEntry.CanExtract();
    (void)constEntry.Time();
    (void)constEntry.OSMadeBy();
    (void)constEntry.ExternalFileAttributes();
    (void)constEntry.IsTextFile();
    (void)constEntry.RawPath().toUtf8();
    (void)constEntry.Comment().toUtf8();
    std::vector<EncodedText> path;
    constEntry.GetPath(path);
    try {
        (void)constEntry.Name();
    } catch (const std::out_of_range&) {
        // An entry whose path has no component has no name.
    }
    std::string type, creator;
    EncodedText name;
    (void)constEntry.ExtraFieldInCentralDir()->GetTypeCreatorName(type, creator, name);
    int32_t access = 0, modification = 0;
    (void)constEntry.ExtraFieldInCentralDir()->GetUnixTimes(access, modification);
    if (const auto local = entry.ExtraField())
        (void)local->GetTypeCreatorName(type, creator, name);
    (void)entry.SameRawPath(EncodedText::fromUtf8("Pages/001.jpg"));
    (void)archive.EntryIdxByRawPath(entry.RawPath());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const TextEncoding encoding :
         {TextEncoding::UTF8, TextEncoding::DOSLatinUS, TextEncoding::MacRoman}) {
        ZipArchive archive;
        if (!archive.Open(std::make_unique<MemoryFile>(bytes), encoding))
            continue;
        const int32_t count = archive.EntryCount();
        for (int32_t i = 1; i <= count; ++i) {
            const auto entry = archive.Entry(i);
            walkEntry(archive, *entry, *entry);
            decodeEntry(*entry);
        }
        (void)archive.AllEntriesAsRawPaths();
        archive.Close();
    }
    return 0;
}
