// Removing, replacing and compacting members, and taking back the members added since a mark.
// Only Compact moves member data: it packs the members the directory still refers to into a new
// copy of the archive, in the order of their old offsets and without gaps.
#include "zip/ZipArchive.h"

#include "zip/ArchiveRewrite.h"
#include "zip/ZipEntry.h"
#include "zip/ZipMessages.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

using namespace ZipRecords;

namespace {

const char* const kMismatch = "File Headers mismatch (archive appears to be severely corrupted)";
const char* const kOverlap =
    "Members overlap or run past the end of the archive (archive appears to be severely corrupted)";

} // namespace

// One member as Compact moves it: where it is, how long it is with its local header, and the local
// header to write at its new place.
struct ZipArchive::MemberMove
{
    int64_t from = 0;
    int64_t length = 0;
    std::string header;
    int64_t to = 0;
};

// The checks and marks of a change of the entry at `index`: an index below 1 fails before anything
// changes, one above the entries after the mark was dropped and the directory marked changed.
void ZipArchive::startEntryChange(int32_t index)
{
    requireOpen();
    if (index < 1)
        throw std::out_of_range("Entry index out of range");
    marked = false;
    d->dirty = true;
    if (static_cast<std::size_t>(index) >= d->entries_1.size())
        throw std::out_of_range("Entry index out of range");
}

bool ZipArchive::RemoveEntry(int32_t index)
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    startEntryChange(index);
    // The entry's AppleDouble companion goes with it.
    d->entries_1.erase(d->entries_1.begin() + index);
    return true;
}

std::shared_ptr<ZipEntry> ZipArchive::ReplaceEntry(int32_t index, std::shared_ptr<ZipEntry> entry)
{
    if (!writeMode) {
        z_noWriteMsg();
        return nullptr;
    }
    startEntryChange(index);
    return std::exchange(d->entries_1[static_cast<std::size_t>(index)], std::move(entry));
}

bool ZipArchive::Compact()
{
    if (!writeMode) {
        z_noWriteMsg();
        return false;
    }
    bool done = false;
    try {
        const std::vector<std::shared_ptr<ZipEntry>> records = directoryRecords();
        for (const auto& e : records) {
            compactEntries.push_back(&e->z_Header());
            compactOffset.push_back(e->z_Header().int32At(Central::LocalHeaderOffset));
        }
        z_ArrayQuickSort();
        marked = false;
        d->dirty = true;
        std::vector<MemberMove> moves;
        done = planMoves(moves) && moveMembers(moves);
    } catch (const std::exception& e) {
        errmsg = "Compact() encountered an unexpected error";
        errdetail.note(errmsg, e);
        done = false;
    }
    compactEntries.clear();
    compactOffset.clear();
    return done;
}

// Orders the records by the offsets of their members (entries that share a member stay together).
void ZipArchive::z_ArrayQuickSort()
{
    std::vector<std::size_t> order(compactOffset.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return compactOffset[a] < compactOffset[b]; });
    std::vector<ByteBuffer*> entries;
    std::vector<int32_t> offsets;
    for (const std::size_t i : order) {
        entries.push_back(compactEntries[i]);
        offsets.push_back(compactOffset[i]);
    }
    compactEntries = std::move(entries);
    compactOffset = std::move(offsets);
}

// Reads and checks every member before anything moves: a header without its signature, one that
// disagrees with its record, or members that overlap or run past the end of the file fail the whole
// compaction with the archive untouched.
bool ZipArchive::planMoves(std::vector<MemberMove>& moves)
{
    BinaryStream& stream = *d->zipStream;
    int64_t to = 0;
    for (std::size_t k = 0; k < compactEntries.size(); ++k) {
        if (!moves.empty() && compactOffset[k] == moves.back().from)
            continue; // a duplicate record of the member just planned
        const ByteBuffer& record = *compactEntries[k];
        std::optional<LocalHeader> local = readLocalHeader(stream, compactOffset[k]);
        if (!local) {
            errmsg = ZipMessages::kBadLocalSignature;
            return false;
        }
        takeCentralSizes(*local, record);
        if (!agreesWith(*local, record, d->isFakeEntry(record, local->flags))) {
            errmsg = kMismatch;
            return false;
        }
        MemberMove move{compactOffset[k], local->length() + local->compressedSize, {}, to};
        const int64_t previousEnd = moves.empty() ? 0 : moves.back().from + moves.back().length;
        if (local->compressedSize < 0 || move.from < previousEnd ||
            move.from + move.length > stream.length()) {
            errmsg = kOverlap;
            return false;
        }
        // A header whose sizes followed the data gets them in place: the data descriptor stays behind.
        if (local->sizesFollowData()) {
            local->record.setUInt16At(Local::Flags, local->flags & ~kFlagDataDescriptor);
            local->record.setUInt32At(Local::Crc, local->crc);
            local->record.setUInt32At(Local::CompressedSize, static_cast<uint32_t>(local->compressedSize));
            local->record.setUInt32At(Local::Size, static_cast<uint32_t>(local->size));
        }
        move.header = local->record.stringAt(0, kLocalHeaderSize);
        to += move.length;
        moves.push_back(std::move(move));
    }
    return true;
}

// Copies the planned members into a new copy of the archive and, only when all arrived, makes it
// the copy the change is built in and points the records at the new places.
bool ZipArchive::moveMembers(const std::vector<MemberMove>& moves)
{
    std::filesystem::path copyPath;
    auto copy = rewrite->createCopy(copyPath);
    if (!copy) {
        errmsg = ZipMessages::kNoCopy;
        return false;
    }
    const RandomAccessFile& from = d->zipStream->source();
    for (const MemberMove& m : moves) {
        if (!copy->writeAt(m.to, m.header.data(), m.header.size()) ||
            !ArchiveRewrite::copyBytes(from, m.from + kLocalHeaderSize, *copy, m.to + kLocalHeaderSize,
                                       m.length - kLocalHeaderSize)) {
            ArchiveRewrite::remove(copyPath);
            errmsg = ZipMessages::kWriteFailed;
            return false;
        }
    }
    rewrite->use(copyPath);
    d->zipStream = std::make_unique<BinaryStream>(std::move(copy));
    std::size_t m = 0;
    for (std::size_t k = 0; k < compactEntries.size(); ++k) {
        if (compactOffset[k] != moves[m].from)
            ++m;
        compactEntries[k]->setUInt32At(Central::LocalHeaderOffset, static_cast<uint32_t>(moves[m].to));
    }
    startOfDirInArchive = moves.empty() ? 0 : static_cast<int32_t>(moves.back().to + moves.back().length);
    return true;
}

void ZipArchive::Mark()
{
    markDirStart = startOfDirInArchive;
    markEntries = static_cast<int32_t>(d->entries_1.size() - 1);
    marked = true;
}

bool ZipArchive::Rollback()
{
    if (!marked || markDirStart > startOfDirInArchive ||
        static_cast<std::size_t>(markEntries) > d->entries_1.size() - 1) {
        marked = false;
        return false;
    }
    startOfDirInArchive = markDirStart;
    d->entries_1.resize(static_cast<std::size_t>(markEntries) + 1);
    d->dirty = true;
    return true;
}
