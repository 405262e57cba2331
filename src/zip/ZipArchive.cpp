#include "zip/ZipArchive.h"

#include "zip/ArchiveRewrite.h"
#include "zip/ByteBuffer.h"
#include "zip/PosixFile.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipMessages.h"
#include "zip/ZipRecords.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace ZipRecords;

const char* const kNotAZipFile = "File does not appear to by a Zip file ('PK' header missing)";
const char* const kNoCentralDirectory = "Central Directory not found; probably a damaged Zip file";
const char* const kMultiSegment =
    "This is part of a multi-segment archive, which is not supported by the ZipArchive class";
const char* const kDirectoryTooSmall = "Central Directory is corrupted.";
const char* const kCorrupted = "Central Directory is corrupted";
const char* const kNoMemory = "There is not enough memory available to read the archive directory";
const char* const kNewerFormat = "Archive was written in a newer format than what this software supports (it "
                                 "supports up to v2.0 archives)";
const char* const kUnexpected = "Unexpected error (exception)";

uint32_t uint32In(const std::string& bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

ZipArchive::ZipArchive(std::shared_ptr<const ZipPlatform> platform)
    : d(std::make_shared<ZipArchiveData>(std::move(platform)))
{
    // Members are written and moved in chunks of 16 KB, and progress is reported in them;
    // extraction reads several chunks at once.
    d->copyChunkSize = 16 * 1024;
}

ZipArchive::~ZipArchive()
{
    try {
        Close();
    } catch (...) {
        // The end of the object must not throw; a failed close has nothing left to report to.
    }
}

bool ZipArchive::Open(const std::filesystem::path& file, std::optional<TextEncoding> encoding)
{
    return Open(file, false, encoding);
}

bool ZipArchive::Open(const std::filesystem::path& file, bool writable, std::optional<TextEncoding> encoding)
{
    errmsg.clear();
    errdetail.clear();
    if (entriesRead) {
        errmsg = kUnexpected;
        return false;
    }
    if (file.empty()) {
        errmsg = "No file specified";
        return false;
    }
    try {
        resetArchiveState();
        d->theFile = file;
        d->setArchiveEncoding(encoding);
        std::error_code ec;
        const bool result = writable && !std::filesystem::exists(file, ec) ? createArchive(file)
                                                                           : openExisting(file, writable);
        writeMode = writable && result && !centralDirCorrupted;
        // An archive opened for writing always gets its directory written again.
        d->dirty = writeMode;
        if (!writeMode)
            rewrite.reset();
        return result;
    } catch (const std::exception& e) {
        closeStream();
        errmsg = kUnexpected;
        errdetail.note(errmsg, e);
        return false;
    }
}

// The new archive is built in a copy beside where it will stand; the file itself appears only
// when its directory is written.
bool ZipArchive::createArchive(const std::filesystem::path& file)
{
    rewrite = std::make_unique<ArchiveRewrite>(std::filesystem::absolute(file));
    std::filesystem::path copyPath;
    auto copy = rewrite->createCopy(copyPath);
    if (!copy) {
        errmsg = "Creating the archive file failed";
        return false;
    }
    rewrite->use(copyPath);
    d->zipStream = std::make_unique<BinaryStream>(std::move(copy));
    entriesRead = true;
    justCreated = true;
    return true;
}

// An archive to be changed must be writable, and so must its folder, where the changed copy is
// built. A linked archive is changed where the link points.
bool ZipArchive::openExisting(const std::filesystem::path& file, bool writable)
{
    auto source = PosixFile::openForReading(file);
    std::error_code ec;
    const std::filesystem::path target = writable ? std::filesystem::canonical(file, ec) : file;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (!source || (writable && (ec || ::access(target.c_str(), R_OK | W_OK) != 0 ||
                                 ::access(folder.c_str(), W_OK | X_OK) != 0))) {
        errmsg = "Opening the archive file failed";
        return false;
    }
    if (writable)
        rewrite = std::make_unique<ArchiveRewrite>(target);
    return openSource(std::move(source));
}

bool ZipArchive::Open(std::unique_ptr<RandomAccessFile> source, std::optional<TextEncoding> encoding)
{
    errmsg.clear();
    errdetail.clear();
    if (entriesRead) {
        errmsg = kUnexpected;
        return false;
    }
    if (!source) {
        errmsg = "No file specified";
        return false;
    }
    try {
        resetArchiveState();
        d->theFile.clear();
        d->setArchiveEncoding(encoding);
        return openSource(std::move(source));
    } catch (const std::exception& e) {
        closeStream();
        errmsg = kUnexpected;
        errdetail.note(errmsg, e);
        return false;
    }
}

bool ZipArchive::openSource(std::unique_ptr<RandomAccessFile> source)
{
    d->zipStream = std::make_unique<BinaryStream>(std::move(source));
    z_readDirectory();
    if (!entriesRead)
        closeStream();
    return entriesRead;
}

void ZipArchive::resetArchiveState()
{
    d->entries_1.assign(1, nullptr);
    d->macOSXFolders.clear();
    writeMode = false;
    justCreated = false;
    marked = false;
    rewrite.reset();
    comment_.clear();
    startOfDirInArchive = 0;
    centralDirCorrupted = false;
    d->dittoFormat = false;
    d->dirty = false;
}

void ZipArchive::closeStream()
{
    d->zipStream.reset();
    d->entries_1.assign(1, nullptr);
    d->macOSXFolders.clear();
    entriesRead = false;
    rewrite.reset();
}

bool ZipArchive::Close()
{
    if (!d->zipStream)
        return true;
    const bool result = z_writeDirectory();
    // A change whose directory could not be written is dropped with its copy: the archive stays
    // as it was (a new archive never appears).
    closeStream();
    justCreated = false;
    marked = false;
    return result;
}

void ZipArchive::z_readDirectory()
{
    BinaryStream& stream = *d->zipStream;
    // Sizes and offsets in the records are signed 32-bit numbers: a larger file cannot be described.
    if (stream.length() > std::numeric_limits<int32_t>::max()) {
        errmsg = ZipMessages::kArchiveTooLarge;
        return;
    }
    stream.setPosition(0);
    if (stream.readUInt32() != kLocalHeaderSignature) {
        errmsg = kNotAZipFile;
        return;
    }
    std::string end;
    int64_t endOffset = 0;
    if (!findEndRecord(end, endOffset))
        return;
    const ByteBuffer record(end, ByteBuffer::Order::LittleEndian);
    if (const uint16_t comment = record.uint16At(End::CommentLength); comment != 0) {
        // A comment cut short by the end of the file keeps what is there.
        stream.setPosition(endOffset + kEndRecordSize);
        comment_ = stream.read(comment);
    }
    if (record.uint16At(End::DiskNumber) != 0 || record.uint16At(End::DirectoryDisk) != 0 ||
        record.uint16At(End::RecordsOnDisk) != record.uint16At(End::RecordsTotal)) {
        errmsg = kMultiSegment;
        return;
    }
    startOfDirInArchive = record.int32At(End::DirectoryOffset);
    const int32_t count = record.uint16At(End::RecordsOnDisk);
    const int32_t size = record.int32At(End::DirectorySize);
    if (int64_t(size) < int64_t(count) * kCentralRecordSize) {
        errmsg = kDirectoryTooSmall;
        return;
    }
    if (count > 0 || size > 0) {
        readCentralRecords(startOfDirInArchive, size, endOffset, count);
        if (!errmsg.empty())
            return;
    }
    ZipArchiveData::NameDictionary names = nameDictionary();
    d->checkDirectory(names);
    entriesRead = true;
}

// Searches backwards from the last place an end record fits, so the signature nearest the end of the
// file wins. The tail of the file is read once and searched in memory.
bool ZipArchive::findEndRecord(std::string& endRecord, int64_t& endRecordOffset)
{
    BinaryStream& stream = *d->zipStream;
    const int64_t last = stream.length() - kEndRecordSize;
    const int64_t lowest = std::max<int64_t>(0, last - kEndRecordSearchSpan);
    if (last < lowest) {
        errmsg = kNoCentralDirectory;
        return false;
    }
    stream.setPosition(lowest);
    const std::string tail = stream.read(static_cast<std::size_t>(stream.length() - lowest));
    for (int64_t p = last; p >= lowest; --p) {
        const auto at = static_cast<std::size_t>(p - lowest);
        if (at + kEndRecordSize <= tail.size() && uint32In(tail, at) == kEndRecordSignature) {
            endRecord = tail.substr(at, kEndRecordSize);
            endRecordOffset = p;
            return true;
        }
    }
    errmsg = kNoCentralDirectory;
    return false;
}

// Reads central records from `start` until `size` bytes are consumed. Every record, with its name,
// extra field and comment, must lie before `limit` (the end record): a directory that claims more
// is corrupted, never filled with invented fields.
void ZipArchive::readCentralRecords(int64_t start, int64_t size, int64_t limit, int32_t count)
{
    if (start < 0 || start + size > limit) {
        errmsg = kCorrupted;
        return;
    }
    // The last record may run past `size` by at most its own length.
    constexpr int64_t kLongestRecord = kCentralRecordSize + 3 * 0xFFFF;
    const int64_t readable = std::min(limit - start, size + kLongestRecord);
    BinaryStream& stream = *d->zipStream;
    std::string directory;
    try {
        directory.resize(static_cast<std::size_t>(readable));
    } catch (const std::bad_alloc& e) {
        errmsg = kNoMemory;
        errdetail.note(errmsg, e);
        return;
    }
    stream.setPosition(start);
    directory.resize(stream.read(directory.data(), directory.size()));

    std::size_t pos = 0;
    do {
        if (directory.size() - pos < std::size_t(kCentralRecordSize)) {
            errmsg = kCorrupted;
            return;
        }
        ByteBuffer header(std::string_view(directory).substr(pos, kCentralRecordSize),
                          ByteBuffer::Order::LittleEndian);
        if (header.uint32At(Central::Signature) != kCentralRecordSignature) {
            errmsg = kCorrupted;
            return;
        }
        if (header.byteAt(Central::VersionNeeded) > kHighestVersionNeeded) { // upper byte: host system
            errmsg = kNewerFormat;
            return;
        }
        const std::size_t nameLength = header.uint16At(Central::NameLength);
        const std::size_t extraLength = header.uint16At(Central::ExtraLength);
        const std::size_t commentLength = header.uint16At(Central::CommentLength);
        pos += kCentralRecordSize;
        if (directory.size() - pos < nameLength + extraLength + commentLength) {
            errmsg = kCorrupted;
            return;
        }
        std::string name = directory.substr(pos, nameLength);
        auto extra = std::make_shared<ZipExtraField>(d, directory.substr(pos + nameLength, extraLength));
        extra->Lock();
        std::string comment = directory.substr(pos + nameLength + extraLength, commentLength);
        pos += nameLength + extraLength + commentLength;
        d->entries_1.push_back(std::make_shared<ZipEntry>(d, std::move(header), std::move(name),
                                                          std::move(extra), std::move(comment)));
        if (count == 0)
            centralDirCorrupted = true;
        else
            --count;
    } while (int64_t(pos) < size);
    stream.setPosition(start + int64_t(pos));
}

// Entries by dictionary key; a later entry of the same key replaces an earlier one. Only companion
// names are ever looked up, so without any there is nothing to pair and no dictionary is built.
ZipArchiveData::NameDictionary ZipArchive::nameDictionary() const
{
    ZipArchiveData::NameDictionary names;
    const auto& entries = d->entries_1;
    if (std::none_of(entries.begin() + 1, entries.end(), [](const auto& e) { return e->z_hasDittoName; }))
        return names;
    names.reserve(entries.size());
    for (std::size_t i = 1; i < entries.size(); ++i)
        names[ZipArchiveData::dictionaryKey(entries[i]->z_origEncodedName())] = entries[i];
    return names;
}

std::shared_ptr<ZipEntry> ZipArchive::Entry(int32_t index) const
{
    requireOpen();
    if (index < 1 || index >= static_cast<int64_t>(d->entries_1.size()))
        throw std::out_of_range("Entry index out of range");
    return d->entries_1[static_cast<std::size_t>(index)];
}

int32_t ZipArchive::EntryCount() const
{
    requireOpen();
    return static_cast<int32_t>(d->entries_1.size() - 1);
}

int64_t ZipArchive::DeclaredSize() const
{
    int64_t bytes = 0;
    for (int32_t i = 1; i <= EntryCount(); ++i)
        bytes += static_cast<uint32_t>(Entry(i)->Size());
    return bytes;
}

int32_t ZipArchive::EntryIdxByRawPath(const EncodedText& rawPath, int32_t start) const
{
    requireOpen();
    if (start < 1 || start > EntryCount() + 1)
        throw std::out_of_range("Start index out of range");
    return d->lookup(z_pathToEncName(rawPath), start);
}

std::string ZipArchive::z_pathToEncName(const EncodedText& rawPath) const
{
    const std::string& bytes = rawPath.bytes();
    if (bytes.empty())
        return d->encodeForZip(EncodedText("/", rawPath.encoding()));
    if (bytes != "/" && bytes.front() == '/')
        return d->encodeForZip(EncodedText(bytes.substr(1), rawPath.encoding()));
    return d->encodeForZip(rawPath);
}

std::vector<EncodedText> ZipArchive::AllEntriesAsRawPaths() const
{
    std::vector<EncodedText> paths;
    paths.reserve(d->entries_1.size() - 1);
    for (std::size_t i = 1; i < d->entries_1.size(); ++i)
        paths.push_back(d->entries_1[i]->RawPath());
    return paths;
}

bool ZipArchive::IsOpen() const
{
    return d->zipStream != nullptr;
}

bool ZipArchive::UsesAppleDittoFormat() const
{
    return d->dittoFormat;
}

void ZipArchive::SetProgressMonitor(ZipProgressNotifier* monitor)
{
    d->monitor = monitor;
}

ZipProgressNotifier* ZipArchive::ProgressMonitor() const
{
    return d->monitor;
}

TextEncoding ZipArchive::EncodedAsMacDefault() const
{
    return d->platform().systemFontEncoding().value_or(TextEncoding::MacRoman);
}

void ZipArchive::requireOpen() const
{
    if (!entriesRead)
        throw std::runtime_error("The archive is not open");
}
