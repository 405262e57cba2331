// Writing the central directory of a changed archive, and the copy every change is built in: the
// directory and end record go behind the last member of the copy, which then replaces the archive.
#include "zip/ZipArchive.h"

#include "zip/ArchiveRewrite.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipMessages.h"

#include <limits>
#include <stdexcept>

using namespace ZipRecords;

namespace {

std::string tooLong(const char* what, const std::string& name)
{
    return std::string(what) + " of \"" + name + "\" is longer than 65,535 bytes";
}

} // namespace

bool ZipArchive::z_writeDirectory()
{
    if (!d->dirty)
        return true;
    // An archive opened for reading is never written, whatever was changed in memory.
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    try {
        if (d->entries_1.size() == 1)
            z_zip(nullptr, 0, nullptr, 0, std::nullopt, EncodedText("/"), std::nullopt, nullptr);
        const std::vector<std::shared_ptr<ZipEntry>> records = directoryRecords();
        if (!directoryFitsTheFormat(records) || !beginChange())
            return false;
        // The directory is put together in memory and written in one piece.
        std::string directory;
        for (const auto& e : records) {
            ByteBuffer& record = e->z_Header();
            const std::string& name = e->z_origEncodedName();
            const std::string& extra = e->ExtraFieldInCentralDir()->AsData();
            const std::string& comment = e->z_origEncodedComment();
            if (record.uint16At(Central::ExtraLength) != extra.size()) {
                errmsg = "Internal error (extra field length mismatch)";
                return false;
            }
            record.setUInt16At(Central::NameLength, static_cast<uint16_t>(name.size()));
            record.setUInt16At(Central::CommentLength, static_cast<uint16_t>(comment.size()));
            directory += record.stringAt(0, kCentralRecordSize) + name + extra + comment;
        }
        directory += endRecord(directory.size(), records.size());
        BinaryStream& stream = *d->zipStream;
        stream.clearWriteFailure();
        stream.setPosition(startOfDirInArchive);
        stream.write(directory);
        stream.setLength(stream.position());
        if (stream.writeFailed()) {
            errmsg = ZipMessages::kWriteFailed;
            return false;
        }
        if (!commitChange())
            return false;
        d->dirty = false;
        return true;
    } catch (const std::exception& e) {
        errmsg = "Internal error (Exception in z_writeDirectory)";
        errdetail.note(errmsg, e);
        return false;
    }
}

// Every record of the directory in its order: each entry followed by the AppleDouble companion
// that pairing hid behind it, then the "__MACOSX" folders pairing took out of the list. A rewritten
// archive keeps them all, so its Mac metadata survives the change.
std::vector<std::shared_ptr<ZipEntry>> ZipArchive::directoryRecords() const
{
    std::vector<std::shared_ptr<ZipEntry>> records;
    records.reserve(d->entries_1.size() + d->macOSXFolders.size());
    for (std::size_t i = 1; i < d->entries_1.size(); ++i) {
        if (!d->entries_1[i])
            throw std::runtime_error("no entry");
        for (auto e = d->entries_1[i]; e; e = e->companion())
            records.push_back(e);
    }
    records.insert(records.end(), d->macOSXFolders.begin(), d->macOSXFolders.end());
    return records;
}

// The format counts records, and the lengths of names, extra fields and comments, in 16 bits, and
// offsets in signed 32 bits: what does not fit is refused rather than written cut short.
bool ZipArchive::directoryFitsTheFormat(const std::vector<std::shared_ptr<ZipEntry>>& records)
{
    if (records.size() > std::size_t(kMaxEntries)) {
        errmsg = ZipMessages::kTooManyEntries;
        return false;
    }
    if (comment_.size() > kMaxFieldLength) {
        errmsg = ZipMessages::kArchiveCommentTooLong;
        return false;
    }
    int64_t directorySize = kEndRecordSize + int64_t(comment_.size());
    for (const auto& e : records) {
        const std::string& name = e->z_origEncodedName();
        const std::size_t extra = e->ExtraFieldInCentralDir()->AsData().size();
        const std::size_t comment = e->z_origEncodedComment().size();
        if (name.size() > kMaxFieldLength || extra > kMaxFieldLength || comment > kMaxFieldLength) {
            errmsg = tooLong(name.size() > kMaxFieldLength ? "The name"
                             : extra > kMaxFieldLength     ? "The extra field"
                                                           : "The comment",
                             e->RawPath().toUtf8().substr(0, 80));
            return false;
        }
        directorySize += kCentralRecordSize + int64_t(name.size() + extra + comment);
    }
    if (startOfDirInArchive + directorySize > std::numeric_limits<int32_t>::max()) {
        errmsg = ZipMessages::kArchiveTooLarge;
        return false;
    }
    return true;
}

std::string ZipArchive::endRecord(std::size_t directorySize, std::size_t count) const
{
    ByteBuffer end(kEndRecordSize);
    end.setUInt32At(End::Signature, kEndRecordSignature);
    end.setUInt16At(End::RecordsOnDisk, static_cast<uint16_t>(count));
    end.setUInt16At(End::RecordsTotal, static_cast<uint16_t>(count));
    end.setUInt32At(End::DirectorySize, static_cast<uint32_t>(directorySize));
    end.setUInt32At(End::DirectoryOffset, static_cast<uint32_t>(startOfDirInArchive));
    end.setUInt16At(End::CommentLength, static_cast<uint16_t>(comment_.size()));
    return end.stringAt(0, kEndRecordSize) + comment_;
}

bool ZipArchive::beginChange()
{
    if (!rewrite)
        throw std::runtime_error("the archive was not opened for writing");
    if (rewrite->active())
        return true;
    std::filesystem::path copyPath;
    auto copy = rewrite->createCopy(copyPath);
    const RandomAccessFile& original = d->zipStream->source();
    if (!copy || !ArchiveRewrite::copyBytes(original, 0, *copy, 0, original.length())) {
        ArchiveRewrite::remove(copyPath);
        errmsg = ZipMessages::kNoCopy;
        return false;
    }
    rewrite->use(copyPath);
    d->zipStream = std::make_unique<BinaryStream>(std::move(copy));
    return true;
}

bool ZipArchive::commitChange()
{
    auto* copy = dynamic_cast<PosixFile*>(&d->zipStream->source());
    if (!copy || !rewrite->commit(*copy)) {
        errmsg = ZipMessages::kWriteFailed;
        return false;
    }
    return true;
}

bool ZipArchive::Flush()
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    requireOpen();
    return z_writeDirectory();
}

bool ZipArchive::SetComment(const EncodedText& comment)
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    if (comment.bytes().size() > kMaxFieldLength) {
        errmsg = ZipMessages::kArchiveCommentTooLong;
        return false;
    }
    comment_ = comment.bytes();
    d->dirty = true;
    return true;
}

void ZipArchive::z_noWriteMsg()
{
    errmsg = "Archive was opened read-only";
}
