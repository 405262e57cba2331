/*
 * Converts names between caller text and the bytes stored in the archive, replaces path separators
 * in file names, tells duplicate central records from real ones, pairs AppleDouble "._" companions
 * with their entries, and finds entries by stored name. archiveEncoding labels every stored name,
 * entries_1 holds the entries from index 1, and only isFakeEntry reads zipStream. checkDirectory
 * needs the directory read first, and a dictionary keyed by dictionaryKey.
 */
#include "zip/ZipArchiveData.h"

#include "zip/ByteBuffer.h"
#include "zip/LinuxZipPlatform.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipRecords.h"

ZipArchiveData::ZipArchiveData(std::shared_ptr<const ZipPlatform> platform)
    : zipPlatform(platform ? std::move(platform) : std::make_shared<LinuxZipPlatform>())
{
    // Runs before setArchiveEncoding, which falls back to filenameEncoding when it is given no
    // encoding.
    filenameEncoding = findFileNameEncoding();
    setArchiveEncoding(TextEncoding::UTF8);
}

// For example "docs/" gives "docs", "docs//" gives "docs/", and an empty name stays empty.
std::string ZipArchiveData::dictionaryKey(const std::string& storedName)
{
    if (!storedName.empty() && storedName.back() == '/')
        return storedName.substr(0, storedName.size() - 1);
    return storedName;
}

std::string ZipArchiveData::encodeForZip(const EncodedText& text) const
{
    EncodedText source = text;
    // Text with no encoding is first labelled with the platform's default encoding, so that the
    // conversion below has a source encoding.
    if (source.encoding() == TextEncoding::None)
        source = source.definedAs(zipPlatform->defaultTextEncoding());
    // Names bound for a DOS archive pass through the Windows ANSI encoding first.
    if (archiveEncoding == TextEncoding::DOSLatinUS)
        source = source.convertedTo(TextEncoding::WindowsLatin1);
    return source.convertedTo(archiveEncoding).bytes();
}

EncodedText ZipArchiveData::decodeFromZip(std::string stored) const
{
    return EncodedText(std::move(stored), archiveEncoding);
}

void ZipArchiveData::setArchiveEncoding(std::optional<TextEncoding> encoding)
{
    archiveEncoding = encoding ? *encoding : filenameEncoding;
}

// Bytes are replaced one by one and the encoding label is kept: "a/b\c" becomes "a-b-c" on MacOSX
// and "a:b\c" elsewhere.
EncodedText ZipArchiveData::cleanName(const EncodedText& name, Platform section) const
{
    std::string bytes = name.bytes();
    for (char& c : bytes) {
        if (section == Platform::MacOSX && (c == '/' || c == '\\'))
            c = '-';
        else if (section != Platform::MacOSX && c == '/')
            c = ':';
    }
    return EncodedText(std::move(bytes), name.encoding());
}

bool ZipArchiveData::isFakeEntry(const ByteBuffer& centralRecord, int32_t localFlags)
{
    const uint16_t centralFlags = centralRecord.uint16At(ZipRecords::Central::Flags);
    if (!(centralFlags & ZipRecords::kFlagDataDescriptor))
        return false;
    if (localFlags == -1) {
        if (!zipStream)
            return false;
        zipStream->setPosition(int64_t(centralRecord.int32At(ZipRecords::Central::LocalHeaderOffset)) + 6);
        localFlags = zipStream->readInt16();
    }
    // Offset 6 of the local header holds its flags; 0xFFF7 clears bit 3 (value 8), so a central
    // 0x0808 matches a local 0x0800.
    return (centralFlags & 0xFFF7) == localFlags;
}

void ZipArchiveData::checkDirectory(NameDictionary& names)
{
    static const EncodedText kMacOSXFolder = EncodedText::fromUtf8("__MACOSX/");
    // Downwards, so that removing the current entry leaves the ones still to visit where they are.
    for (std::size_t i = entries_1.size() - 1; i >= 1; --i) {
        const std::shared_ptr<ZipEntry> e = entries_1[i];
        const auto extra = e->ExtraFieldInCentralDir();
        // Only entries whose central extra field is Unix type 1 alone and whose name marks them as
        // companions are considered.
        if (!(extra && extra->IsUnixType1Only() && e->z_hasDittoName))
            continue;
        const std::string& name = e->z_origEncodedName();
        std::string rest = name;
        // A name under "__MACOSX/" (9 bytes) is judged on the rest of it. A folder there moves to
        // macOSXFolders, inserted at the front so that the downward walk keeps directory order.
        if (decodeFromZip(name.substr(0, 9)).sameText(kMacOSXFolder)) {
            rest = name.substr(9);
            if (rest.empty() || rest.back() == '/') {
                macOSXFolders.insert(macOSXFolders.begin(), e);
                entries_1.erase(entries_1.begin() + static_cast<std::ptrdiff_t>(i)); // a folder of the tree
                continue;
            }
        }
        // The leading "/" lets a top-level "._a" match. p is 1-based in that longer string, so the
        // target drops the "._": "dir/._file" gives p 5 and target "dir/file", and "._a" gives p 1
        // and target "a".
        const int32_t p = lastInStr("/" + rest, "/._");
        if (p > 0) {
            const std::string target = rest.substr(0, static_cast<std::size_t>(p - 1)) +
                                       rest.substr(static_cast<std::size_t>(p + 1));
            const auto found = names.find(dictionaryKey(target));
            if (found != names.end()) {
                const std::shared_ptr<ZipEntry> owner = found->second;
                // The owner leaves the dictionary, so a later companion for the same name is not
                // paired with it again.
                names.erase(found);
                entries_1.erase(entries_1.begin() + static_cast<std::ptrdiff_t>(i));
                owner->z_setAppleDoubleEntry(e);
                dittoFormat = true;
            }
        }
    }
}

int32_t ZipArchiveData::lastInStr(const std::string& text, const std::string& pattern) const
{
    int32_t last = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        last = static_cast<int32_t>(at) + 1;
    return last;
}

int32_t ZipArchiveData::lookup(const std::string& storedName, int32_t first) const
{
    const EncodedText wanted = decodeFromZip(storedName);
    // A linear scan. 0 can mean none because element 0 holds no entry.
    for (std::size_t i = static_cast<std::size_t>(first); i < entries_1.size(); ++i) {
        if (entries_1[i]->RawPath().sameText(wanted))
            return static_cast<int32_t>(i);
    }
    return 0;
}
