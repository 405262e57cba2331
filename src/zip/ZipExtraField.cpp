#include "zip/ZipExtraField.h"

#include "zip/ZipArchiveData.h"

ZipExtraField::ZipExtraField(std::shared_ptr<ZipArchiveData> archive, std::string bytes)
    : data(std::move(bytes)), d(std::move(archive))
{
    if (data.empty())
        return;
    walkBlocks();
    if (zpit_rec == -1 && data.size() == 12 && uint32At(0) == 0x00085855) {
        hasUXonly = true;
        accTime = static_cast<int32_t>(uint32At(4));
        modTime = static_cast<int32_t>(uint32At(8));
    }
}

uint16_t ZipExtraField::uint16At(std::size_t offset) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ZipExtraField::uint32At(std::size_t offset) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Walks the block list and remembers the last Mac block. The walk ends at a block of size 0 or one
// that runs past the end of the field; the blocks before it still count.
void ZipExtraField::walkBlocks()
{
    const std::size_t n = data.size();
    for (std::size_t pos = 0; pos + 4 < n;) {
        const std::size_t size = uint16At(pos + 2);
        if (size == 0 || pos + 4 + size > n)
            break;
        const uint16_t id = uint16At(pos);
        if (size >= 12 && uint32At(pos + 4) == kZipItSignature && (id == kZipItLongId || id == kZipItShortId))
            zpit_rec = static_cast<int32_t>(pos);
        pos += 4 + size;
    }
}

bool ZipExtraField::GetTypeCreatorName(std::string& type, std::string& creator, EncodedText& name) const
{
    if (zpit_rec < 0)
        return false;
    const auto p = static_cast<std::size_t>(zpit_rec);
    const uint16_t id = uint16At(p);
    const std::size_t size = uint16At(p + 2);
    std::size_t k = 0;
    std::string macName;
    if (id == kZipItLongId) {
        if (size < 13)
            return false;
        const std::size_t nameLength = static_cast<unsigned char>(data[p + 8]);
        // Type and creator follow the name by its length byte alone, and may come from the bytes of
        // the next block; a name that puts them past the end of the field makes the block unusable,
        // as nothing beyond the field is read.
        if (p + 17 + nameLength > data.size())
            return false;
        macName = data.substr(p + 9, nameLength);
        k = nameLength + 1;
    } else if (size < 12) {
        return false;
    }
    type = data.substr(p + 8 + k, 4);
    creator = data.substr(p + 12 + k, 4);
    name = d ? d->decodeFromZip(macName) : EncodedText(macName);
    return true;
}

bool ZipExtraField::GetUnixTimes(int32_t& accessTime, int32_t& modificationTime) const
{
    if (accTime == 0)
        return false;
    accessTime = accTime;
    modificationTime = modTime;
    return true;
}
