#include "zip/ZipArchiveData.h"

#include "zip/ByteBuffer.h"
#include "zip/LinuxZipPlatform.h"
#include "zip/ZipEntry.h"
#include "zip/ZipRecords.h"

ZipArchiveData::ZipArchiveData(std::shared_ptr<const ZipPlatform> platform)
    : m_platform(platform ? std::move(platform) : std::make_shared<LinuxZipPlatform>())
{
    m_filenameEncoding = findFileNameEncoding();
    setArchiveEncoding(TextEncoding::UTF8);
}

std::string ZipArchiveData::dictionaryKey(const std::string& storedName)
{
    if (!storedName.empty() && storedName.back() == '/')
        return storedName.substr(0, storedName.size() - 1);
    return storedName;
}

std::string ZipArchiveData::encodeForZip(const EncodedText& text) const
{
    EncodedText source = text;
    if (source.encoding() == TextEncoding::None)
        source = source.definedAs(m_platform->defaultTextEncoding());
    // Names bound for a DOS archive pass through the Windows ANSI encoding first.
    if (m_archiveEncoding == TextEncoding::DOSLatinUS)
        source = source.convertedTo(TextEncoding::WindowsLatin1);
    return source.convertedTo(m_archiveEncoding).bytes();
}

EncodedText ZipArchiveData::decodeFromZip(const std::string& stored) const
{
    return EncodedText(stored, m_archiveEncoding);
}

void ZipArchiveData::setArchiveEncoding(std::optional<TextEncoding> encoding)
{
    m_archiveEncoding = encoding ? *encoding : m_filenameEncoding;
}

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
    return (centralFlags & 0xFFF7) == localFlags;
}

void ZipArchiveData::checkDirectory(NameDictionary& names)
{
    // AppleDouble companions are paired with their files by the decoding side of the library.
    (void)names;
}

int32_t ZipArchiveData::lookup(const std::string& storedName, int32_t first) const
{
    const EncodedText wanted = decodeFromZip(storedName);
    for (std::size_t i = static_cast<std::size_t>(first); i < entries_1.size(); ++i) {
        if (decodeFromZip(entries_1[i]->z_origEncodedName()).sameText(wanted))
            return static_cast<int32_t>(i);
        yield();
    }
    return 0;
}
