// Mac metadata for items being added: MacBinary III headers, ZipIt extra fields with the Finder type,
// creator and Mac name, duplicate directory entries, and the options new members record.
#include "zip/ZipArchive.h"

#include "zip/FileItem.h"
#include "zip/MacBinary.h"
#include "zip/MacFileServices.h"
#include "zip/MacTime.h"
#include "zip/UnixPermissions.h"
#include "zip/ZipChecksums.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace ZipRecords;

namespace {

// The MacBinary name field holds at most this many bytes, and z_makeMBHdr cuts longer names byte
// by byte. For example, a 70-byte name keeps its first 63 bytes, and its length byte reads 63.
constexpr std::size_t kLongestHeaderName = 63;
constexpr std::size_t kLongestMacName = 255; // the one-byte length of the long ZipIt block
// Written as the high Finder flags byte only when the file system gives no catalog information and
// the item is not visible.
constexpr uint8_t kInvisible = 0x40;
// Written one byte before MacBinary::kMinimumVersion, with kMacBinaryIIMinimum at that offset
// itself.
constexpr uint8_t kMacBinaryIIIVersion = 130;
constexpr uint8_t kMacBinaryIIMinimum = 129;

// Four bytes of a type or creator code: a shorter one filled with zero bytes, a longer one cut.
std::string fourBytes(const std::string& code)
{
    // Example: "TEXT" stays as it is, "AB" becomes "AB" and two zero bytes, and "ABCDEF" becomes
    // "ABCD". An empty code becomes four zero bytes.
    std::string bytes = code.substr(0, 4);
    bytes.resize(4, '\0');
    return bytes;
}

struct TypeCreator
{
    std::string type;
    std::string creator;
};

// Asks the installed file services for both codes of the item. Whatever they leave in the strings
// goes through fourBytes later, so every header and extra field gets exactly four bytes of each
// code.
TypeCreator typeAndCreatorOf(const fs::path& item)
{
    TypeCreator codes;
    MacFileServices::installed()->getTypeAndCreator(item, codes.type, codes.creator);
    return codes;
}

} // namespace

ByteBuffer ZipArchive::MakeMacBinaryHeader(const fs::path& item) const
{
    // The low 32 bits of the length, as the header holds it.
    const auto dataLength = static_cast<int32_t>(FileItem::dataLength(item));
    // Both fork lengths and the name come from the item itself. The item is passed on so that its
    // catalog information, lock and visibility reach the header.
    return MakeMacBinaryHeader(item, dataLength, static_cast<int32_t>(FileItem::resourceForkLength(item)),
                               itemName(item));
}

ByteBuffer ZipArchive::MakeMacBinaryHeader(const fs::path& item, int32_t dataLength, int32_t rsrcLength,
                                           const EncodedText& name) const
{
    const TypeCreator codes = typeAndCreatorOf(item);
    // Passing the item lets z_makeMBHdr fill the script, the Finder flags and the protected byte.
    // The dates also come from the item.
    return z_makeMBHdr(dataLength, rsrcLength, name, codes.type, codes.creator, FileItem::creationDate(item),
                       FileItem::modificationDate(item), &item);
}

ByteBuffer ZipArchive::MakeMacBinaryHeader(int32_t dataLength, int32_t rsrcLength, const EncodedText& name,
                                           const std::string& type, const std::string& creator,
                                           const Date& created, const Date& modified) const
{
    // Without an item there is no catalog lookup, so the script, Finder flags and protected byte
    // stay zero and the name is used as given.
    return z_makeMBHdr(dataLength, rsrcLength, name, type, creator, created, modified, nullptr);
}

ByteBuffer ZipArchive::z_makeMBHdr(int32_t dataLength, int32_t rsrcLength, const EncodedText& name,
                                   const std::string& type, const std::string& creator, const Date& created,
                                   const Date& modified, const fs::path* item) const
{
    // Checked before anything else, so an empty name never yields a header with a zero-length
    // name.
    if (name.empty())
        throw std::invalid_argument("a MacBinary header needs a name");
    std::string nameUsed = name.bytes();
    uint8_t script = 0;
    uint8_t flagsHigh = 0;
    uint8_t flagsLow = 0;
    // Catalog information exists only where the file system keeps it; the name is then the one the
    // file system holds, in its own bytes and letter case.
    const bool catalog =
        item && MacFileServices::installed()->getFinderInfo(*item, flagsHigh, flagsLow, script);
    // The file system's own name replaces the given one only when both are the same text. With any
    // other name, or without catalog information, the script code is reset to 0.
    if (catalog && name.sameText(itemName(*item)))
        nameUsed = FileItem::name(*item);
    else
        script = 0;

    // Every field not set below stays zero. Offsets come from MacBinary, and numbers are written
    // big-endian.
    ByteBuffer h(MacBinary::kHeaderSize, ByteBuffer::Order::BigEndian);
    nameUsed = nameUsed.substr(0, kLongestHeaderName);
    h.setByteAt(MacBinary::kNameLength, static_cast<uint8_t>(nameUsed.size()));
    h.setStringAt(MacBinary::kNameLength + 1, nameUsed);
    h.setStringAt(MacBinary::kFileType, fourBytes(type));
    h.setStringAt(MacBinary::kFileCreator, fourBytes(creator));
    // A missing date leaves its four bytes zero. The local date becomes Mac seconds and then 32
    // bits through z_dblToLong, so a count above 2^31 - 1 keeps its bit pattern.
    if (created)
        h.setUInt32At(MacBinary::kCreationDate,
                      static_cast<uint32_t>(z_dblToLong(
                          MacTime::macSecondsFromLocal(created->year, created->month, created->day,
                                                       created->hour, created->minute, created->second))));
    if (modified)
        h.setUInt32At(MacBinary::kModificationDate,
                      static_cast<uint32_t>(z_dblToLong(
                          MacTime::macSecondsFromLocal(modified->year, modified->month, modified->day,
                                                       modified->hour, modified->minute, modified->second))));
    // Protection, script and Finder flags are set only when the header describes an actual item.
    if (item) {
        if (FileItem::isLocked(*item))
            h.setByteAt(MacBinary::kProtected, 1);
        h.setByteAt(MacBinary::kScript, script);
        if (catalog) {
            // The lowest bit of the high flags byte is cleared, and the low byte is copied
            // unchanged.
            h.setByteAt(MacBinary::kFinderFlagsHigh, flagsHigh & 0xFE);
            h.setByteAt(MacBinary::kFinderFlagsLow, flagsLow);
        } else if (!FileItem::isVisible(*item)) {
            h.setByteAt(MacBinary::kFinderFlagsHigh, kInvisible);
        }
    }
    // The lengths are stored as their 32 bits. z_zip later compares these fields with the stream
    // lengths and rejects a header that disagrees.
    h.setUInt32At(MacBinary::kDataForkLength, static_cast<uint32_t>(dataLength));
    h.setUInt32At(MacBinary::kRsrcForkLength, static_cast<uint32_t>(rsrcLength));
    h.setStringAt(MacBinary::kSignature, "mBIN");
    h.setByteAt(MacBinary::kMinimumVersion - 1, kMacBinaryIIIVersion);
    h.setByteAt(MacBinary::kMinimumVersion, kMacBinaryIIMinimum);
    // Set last, so the CRC covers the final values of all fields written before it.
    h.setUInt16At(MacBinary::kCrc, static_cast<uint16_t>(MacBinary::crc(h, MacBinary::kCrc)));
    return h;
}

// A second count from 2^31 to 2^32 - 1 comes out as the negative number with the same 32 bits, so
// a header date holds every unsigned 32-bit count; counts outside that range are cut to it.
int32_t ZipArchive::z_dblToLong(double v)
{
    // Worked numbers: 3000000000 becomes 3000000000 - 4294967296 = -1294967296, whose 32 bits read
    // back as 3000000000. 5e9 is first clamped to 4294967295 and comes out as -1, and -3e9 is
    // clamped to -2147483648.
    v = std::clamp(v, -2147483648.0, 4294967295.0);
    return static_cast<int32_t>(v < 2147483648.0 ? v : v - 4294967296.0);
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const fs::path& item) const
{
    return MakeZipExtraField(item, itemName(item));
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const fs::path& item,
                                                             const EncodedText& name) const
{
    // A folder given no name gets no extra field at all. A file with an empty name still gets the
    // short block with its type and creator.
    if (name.empty() && FileItem::isFolder(item))
        return nullptr;
    const TypeCreator codes = typeAndCreatorOf(item);
    return MakeZipExtraField(codes.type, codes.creator, name);
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const std::string& type,
                                                             const std::string& creator,
                                                             const EncodedText& name) const
{
    // A Unicode name is stored in the archive's encoding; any other as its bytes stand.
    std::string macName = name.encoding() == TextEncoding::UTF8 ? d->encodeForZip(name) : name.bytes();
    // Cut after encoding, so the limit counts stored bytes.
    macName = macName.substr(0, kLongestMacName);
    // k is the name's length byte plus the name, or 0 without a name. Example: a 7-byte name gives
    // k = 8 and a 24-byte block whose length field reads 20, with the type at 16 and the creator
    // at 20. No name gives a 16-byte block of length 12, with the type at 8 and the creator at 12.
    const std::size_t k = macName.empty() ? 0 : macName.size() + 1;
    ByteBuffer block(k + 16);
    // The block id tells readers whether the name part is present.
    block.setUInt16At(0, k == 0 ? ZipExtraField::kZipItShortId : ZipExtraField::kZipItLongId);
    block.setUInt16At(2, static_cast<uint16_t>(block.size() - 4));
    block.setUInt32At(4, ZipExtraField::kZipItSignature);
    if (k > 0) {
        block.setByteAt(8, static_cast<uint8_t>(macName.size()));
        block.setStringAt(9, macName);
    }
    block.setStringAt(8 + k, fourBytes(type));
    block.setStringAt(12 + k, fourBytes(creator));
    // The finished block is handed over as raw bytes, the same way a caller-built field is made.
    return MakeZipExtraField(block.stringAt(0, block.size()));
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const std::string& bytes) const
{
    return std::make_shared<ZipExtraField>(d, bytes);
}

// Adds a second directory record for a member already in the archive. The entry's central record
// is copied, so its local header offset and sizes still point at the same member data; only the
// name, extra field, date and flags change, and no member data is written. Returns 0 when the
// archive is not writable or no entry is given, -1 when something does not fit or fails, and
// otherwise the new entry's index.
int32_t ZipArchive::AddFakeDuplicate(const std::shared_ptr<ZipEntry>& entry, const EncodedText& name,
                                     const Date& date, std::shared_ptr<ZipExtraField> extra)
{
    if (!writeMode) {
        z_noWriteMsg();
        return 0;
    }
    if (!entry) {
        errmsg = "no entry reference given";
        return 0;
    }
    try {
        if (!date)
            throw std::invalid_argument("no date");
        const std::string stored = d->encodeForZip(name);
        // With no extra field given, the entry's own field is reused.
        if (!extra)
            extra = entry->ExtraField();
        const std::string extraBytes = extra ? extra->AsData() : std::string();
        // Checked before the field is locked, so a rejected duplicate leaves the extra field
        // unlocked.
        if (!memberFitsTheFormat(stored, extraBytes))
            return -1;
        if (extra)
            extra->Lock(); // the duplicate takes it
        ByteBuffer record = *z_cloneMB(entry->z_Header());
        record.setUInt16At(Central::NameLength, static_cast<uint16_t>(stored.size()));
        record.setUInt16At(Central::ExtraLength, static_cast<uint16_t>(extraBytes.size()));
        record.setUInt16At(Central::Time, encodeDosTime(*date));
        record.setUInt16At(Central::Date, encodeDosDate(*date));
        // The data-descriptor bit is added on the copy, and the other flags stay those of the
        // original.
        record.setUInt16At(Central::Flags, record.uint16At(Central::Flags) | kFlagDataDescriptor);
        d->entries_1.push_back(
            std::make_shared<ZipEntry>(d, std::move(record), stored, extra, entry->z_origEncodedComment()));
        // The new record is a change of the directory like any other.
        d->dirty = true;
        // Index 0 of entries_1 holds no entry (record counts use size() - 1), so the new index is
        // at least 1.
        return static_cast<int32_t>(d->entries_1.size() - 1);
    } catch (const std::exception& e) {
        errmsg = "An unexpected error occured while adding a duplicate item";
        errdetail.note(errmsg, e);
        return -1;
    }
}

std::optional<ByteBuffer> ZipArchive::z_cloneMB(const ByteBuffer& buffer)
{
    // An empty buffer gives no value. Any other buffer comes back as a copy, so changes to the
    // duplicate's record leave the original entry's record as it was.
    if (buffer.size() == 0)
        return std::nullopt;
    return buffer;
}

EncodedText ZipArchive::CleanName(const EncodedText& name) const
{
    return d->cleanName(name);
}

bool ZipArchive::GetUnixPermissions(const fs::path& item, int32_t& mode) const
{
    int32_t value = 0;
    // A nonzero result from the reader counts as failure and leaves mode as it was; only a
    // successful read writes it.
    if (UnixPermissions::getUnixPermissionsFromFile(item, value) != 0)
        return false;
    mode = value;
    return true;
}
