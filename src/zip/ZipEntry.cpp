/*
 * Builds an entry from its central record, stored name and comment, and splits the name into path
 * components once, at construction. Accessors and setters work on the record in place. The two
 * readers of the local header seek the archive stream and put its position back before returning.
 */
#include "zip/ZipEntry.h"

#include "zip/ZipArchiveData.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipMessages.h"

#include <algorithm>
#include <stdexcept>

ZipEntry::ZipEntry(std::shared_ptr<ZipArchiveData> d_, std::optional<ByteBuffer> header_, std::string name,
                   std::shared_ptr<ZipExtraField> extra_, std::string comment)
    : extra(std::move(extra_)), d(std::move(d_))
{
    if (header_)
        header = std::move(*header_);
    sysEncName = d->decodeFromZip(std::move(name));
    zipEncComment = std::move(comment);
    sysEncComment = d->decodeFromZip(zipEncComment);
    // A missing extra field becomes an empty one, locked so that ExtraFieldInCentralDir does not
    // throw.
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
    parts.path.reserve(static_cast<std::size_t>(std::count(name.begin(), name.end(), '/')) + 1);
    const char colon = section == Platform::MacOSX ? '-' : '/';
    std::string current;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        current.assign(name.substr(start, slash == std::string_view::npos ? slash : slash - start));
        std::replace(current.begin(), current.end(), ':', colon);
        if (slash == std::string_view::npos)
            break;
        // Only a slash that ends the name marks a folder: "a/b/" gives a and b with isFolder set.
        if (slash + 1 == name.size())
            parts.isFolder = true;
        // Only "." is dropped; an empty component is kept, so "a//b" gives a, an empty one, then
        // b, and a final "." stays.
        if (current != ".")
            parts.path.push_back(current);
        start = slash + 1;
    }
    // Tested before current is moved from: a last component starting with "._", or a first one of
    // "__MACOSX", marks a companion name.
    const bool companionName = current.starts_with("._");
    if (!current.empty())
        parts.path.push_back(std::move(current));
    parts.hasDittoName = companionName || (!parts.path.empty() && parts.path.front() == "__MACOSX");
    return parts;
}

void ZipEntry::z_checkRawPath()
{
    RawPathParts parts = splitRawPath(sysEncName.bytes());
    path = std::move(parts.path);
    isFolder = parts.isFolder;
    if (parts.hasDittoName)
        z_hasDittoName = true;
}

void ZipEntry::z_setup()
{
    maxIntPlus1 = 2147483648.0;
    // The gzip member header put in front of the entry's deflate data for the inflater: deflate, no
    // optional fields, no time, made on a Macintosh.
    zlib_prefix.assign("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x07", 10);
    // There is no classic Mac OS to run on here.
    runningOnClassic = true;
    // An entry made without a record gets a blank one, so the offset accessors have a whole record
    // to read.
    if (header.size() == 0)
        header = ByteBuffer(ZipRecords::kCentralRecordSize);
}

bool ZipEntry::CanExtract() const
{
    // Only the stored and deflated methods are decoded, and a folder has no data to extract.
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
    for (std::size_t i = 0; i < path.size(); ++i)
        components[i] = EncodedText(path[i], sysEncName.encoding());
}

EncodedText ZipEntry::Name() const
{
    if (path.empty())
        throw std::out_of_range("The entry's path has no component");
    return EncodedText(path.back(), sysEncName.encoding());
}

bool ZipEntry::SameRawPath(const EncodedText& rawPath) const
{
    // Both sides pass through the stored encoding and back, so decoded text is compared, with
    // sameText ignoring case.
    return d->decodeFromZip(d->encodeForZip(rawPath)).sameText(d->decodeFromZip(sysEncName.bytes()));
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
    // The stream is shared with other readers, so its position is put back on every return path.
    const int64_t remembered = stream->position();
    stream->setPosition(header.int32At(ZipRecords::Central::LocalHeaderOffset));
    if (stream->readUInt32() != ZipRecords::kLocalHeaderSignature) {
        stream->setPosition(remembered);
        errmsg = ZipMessages::kBadLocalSignature;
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

std::optional<ZipEntry::Extent> ZipEntry::MemberExtent()
{
    BinaryStream* stream = d->zipStream.get();
    if (!stream) {
        errmsg = "Archive is closed";
        return std::nullopt;
    }
    const int64_t remembered = stream->position();
    // A local header at 100 whose fixed part, name and extra field take 60 bytes, with a
    // compressed size of 500, gives the extent 100 to 660.
    const int64_t start = header.uint32At(ZipRecords::Central::LocalHeaderOffset);
    const auto local = ZipRecords::readLocalHeader(*stream, start);
    // The position is put back before the result is checked, so a failure leaves it untouched too.
    stream->setPosition(remembered);
    if (!local) {
        errmsg = ZipMessages::kBadLocalSignature;
        return std::nullopt;
    }
    return Extent{start, start + local->length() + header.uint32At(ZipRecords::Central::CompressedSize)};
}

void ZipEntry::z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion)
{
    // The flag makes the companion's own decoding test its data for an AppleDouble header instead
    // of a MacBinary one.
    companion->thisIsTheAppleDoubleEntry = true;
    appleDoubleEntry = std::move(companion);
}

void ZipEntry::SetComment(const EncodedText& comment)
{
    sysEncComment = comment;
    // The stored form is re-encoded from the text so that both agree when the directory is
    // written.
    zipEncComment = d->encodeForZip(comment);
    d->dirty = true;
}

void ZipEntry::SetTextFileFlag(bool flag)
{
    const uint16_t attributes = header.uint16At(ZipRecords::Central::InternalAttributes);
    // Bit 0 of the internal attributes is the text flag; the other bits are kept as they are.
    header.setUInt16At(ZipRecords::Central::InternalAttributes,
                       flag ? attributes | 0x0001 : attributes & 0xFFFE);
}

void ZipEntry::SetOSMadeBy(int32_t code)
{
    header.setByteAt(ZipRecords::Central::HostSystem, static_cast<uint8_t>(code));
}

void ZipEntry::SetExtraFieldInCentralDir(std::shared_ptr<ZipExtraField> field)
{
    if (!field)
        field = std::make_shared<ZipExtraField>(d, std::string());
    field->Lock();
    extra = std::move(field);
    // The length written with the directory is checked against the field's bytes then; one that no
    // 16-bit field holds is refused there.
    header.setUInt16At(ZipRecords::Central::ExtraLength, static_cast<uint16_t>(extra->AsData().size()));
    d->dirty = true;
}

void ZipEntry::SetExternalFileAttributes(int32_t attributes)
{
    header.setUInt32At(ZipRecords::Central::ExternalAttributes, static_cast<uint32_t>(attributes));
}
