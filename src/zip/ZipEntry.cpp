#include "zip/ZipEntry.h"

#include "zip/ZipArchiveData.h"
#include "zip/ZipExtraField.h"

#include <stdexcept>

ZipEntry::ZipEntry(std::shared_ptr<ZipArchiveData> d_, std::optional<ByteBuffer> header_, std::string name,
                   std::shared_ptr<ZipExtraField> extra_, std::string comment)
    : zipEncName(std::move(name)), extra(std::move(extra_)), d(std::move(d_)),
      zipEncComment(std::move(comment))
{
    if (header_)
        header = std::move(*header_);
    sysEncName = d->decodeFromZip(zipEncName);
    sysEncComment = d->decodeFromZip(zipEncComment);
    if (!extra) {
        extra = std::make_shared<ZipExtraField>(d, std::string());
        extra->Lock();
    }
    z_checkRawPath();
    z_setup();
}

ZipEntry::RawPathParts ZipEntry::splitRawPath(std::string_view name, Platform section)
{
    RawPathParts parts;
    std::string current;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ':') {
            current += section == Platform::MacOSX ? '-' : '/';
        } else if (c == '/') {
            if (i + 1 == name.size())
                parts.isFolder = true;
            if (current != ".")
                parts.path.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.path.push_back(current);
    parts.hasDittoName =
        current.starts_with("._") || (!parts.path.empty() && parts.path.front() == "__MACOSX");
    return parts;
}

void ZipEntry::z_checkRawPath()
{
    RawPathParts parts = splitRawPath(sysEncName.bytes());
    path = std::move(parts.path);
    isFolder = parts.isFolder;
    if (parts.hasDittoName)
        z_hasDittoName = true;
    d->yield();
}

void ZipEntry::z_setup()
{
    maxIntPlus1 = 2147483648.0;
    // The gzip member header put in front of the entry's deflate data for the inflater.
    static constexpr unsigned char kGzipPrefix[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x07};
    zlib_prefix = ByteBuffer(std::string_view(reinterpret_cast<const char*>(kGzipPrefix), sizeof kGzipPrefix),
                             ByteBuffer::Order::LittleEndian);
    // There is no classic Mac OS to run on here.
    runningOnClassic = true;
    if (header.size() == 0)
        header = ByteBuffer(ZipRecords::kCentralRecordSize);
}

bool ZipEntry::CanExtract() const
{
    const int32_t method = CompressionMethod();
    return (method == ZipRecords::kMethodStored || method == ZipRecords::kMethodDeflated) && !IsEncrypted() &&
           !isFolder;
}

std::optional<ZipRecords::ZipDateTime> ZipEntry::Time() const
{
    return ZipRecords::decodeDosDateTime(header.uint16At(ZipRecords::Central::Time),
                                         header.uint16At(ZipRecords::Central::Date));
}

void ZipEntry::GetPath(std::vector<EncodedText>& components) const
{
    components.resize(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        components[i] = EncodedText(path[i], sysEncName.encoding());
        d->yield();
    }
}

EncodedText ZipEntry::Name() const
{
    if (path.empty())
        throw std::out_of_range("The entry's path has no component");
    return EncodedText(path.back(), sysEncName.encoding());
}

bool ZipEntry::SameRawPath(const EncodedText& rawPath) const
{
    const EncodedText stored(zipEncName, d->archiveEncoding());
    return EncodedText(d->encodeForZip(rawPath), d->archiveEncoding()).sameText(stored);
}

std::shared_ptr<ZipExtraField> ZipEntry::ExtraFieldInCentralDir() const
{
    if (!extra->IsLocked())
        throw std::runtime_error("The entry's extra field is not locked");
    return extra;
}

std::shared_ptr<ZipExtraField> ZipEntry::ExtraField()
{
    BinaryStream* stream = d->zipStream.get();
    if (!stream) {
        errmsg = "Archive is closed";
        return nullptr;
    }
    const int64_t remembered = stream->position();
    stream->setPosition(header.int32At(ZipRecords::Central::LocalHeaderOffset));
    if (stream->readUInt32() != ZipRecords::kLocalHeaderSignature) {
        stream->setPosition(remembered);
        errmsg = "Invalid Local File Header signature (archive appears to be severely corrupted)";
        return nullptr;
    }
    stream->skip(ZipRecords::Local::NameLength - 4);
    const uint16_t nameLength = stream->readUInt16();
    const uint16_t extraLength = stream->readUInt16();
    stream->skip(nameLength);
    auto field = std::make_shared<ZipExtraField>(d, stream->read(extraLength));
    field->Lock();
    stream->setPosition(remembered);
    return field;
}

void ZipEntry::z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion)
{
    companion->thisIsTheAppleDoubleEntry = true;
    appleDoubleEntry = std::move(companion);
}
