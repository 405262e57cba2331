// Extracting an entry into a folder: the destination below the folder (never above it), the checks
// on what is there already, the decoding, then the entry's dates, Finder information and mode.
#include "zip/ZipEntry.h"

#include "zip/FileWriter.h"
#include "zip/MacBinary.h"
#include "zip/MacFileServices.h"
#include "zip/MacTime.h"
#include "zip/RsrcForkWriter.h"
#include "zip/UnixPermissions.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipExtraField.h"

#include <algorithm>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kExecutableBits = 0511;
constexpr uint32_t kRegularFileType = 0100000;
constexpr uint32_t kFileTypeBits = 0170000;

bool existsNoFollow(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool isFolderNoFollow(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// A name component as the file system here can hold it: "/" (a ":" of the stored name) stays a
// character of the name and NUL never cuts the name short, so neither can turn one component into
// a path.
std::string fileSystemName(std::string name)
{
    std::replace(name.begin(), name.end(), '/', ':');
    std::replace(name.begin(), name.end(), '\0', '_');
    return name;
}

// Whether the item is the given file itself (also through another name).
bool isSameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return !b.empty() && fs::equivalent(a, b, ec);
}

bool createEmptyFile(const fs::path& p)
{
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void setModificationTime(const fs::path& p, std::time_t t)
{
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::time_t localTime(const ZipRecords::ZipDateTime& dt)
{
    std::tm fields{};
    fields.tm_year = dt.year - 1900;
    fields.tm_mon = dt.month - 1;
    fields.tm_mday = dt.day;
    fields.tm_hour = dt.hour;
    fields.tm_min = dt.minute;
    fields.tm_sec = dt.second;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

} // namespace

fs::path ZipEntry::MakeDestinationChild(const fs::path& folder, const std::string& component,
                                        bool followAliases)
{
    try {
        if (folder.empty())
            return {};
        const std::string n = d->decodeFromZip(d->encodeForZip(d->decodeFromZip(component))).toUtf8();
        if (n == "..")
            return folder.parent_path();
        if (n.empty())
            return folder;
        // Never go down through a link: what it points at lies outside the destination.
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(folder, ec);
        if (fs::is_symlink(st))
            return {};
        if (!fs::exists(st))
            fs::create_directories(folder, ec); // a failure shows when the item below it is used
        if (n == ".")
            return folder; // the folder itself, made above
        const fs::path child = folder / fileSystemName(n);
        if (followAliases && fs::is_symlink(fs::symlink_status(child, ec))) {
            const fs::path target = fs::weakly_canonical(child, ec);
            return ec ? fs::path() : target;
        }
        return child;
    } catch (const std::exception&) {
        return {};
    }
}

fs::path ZipEntry::MakeDestination(const fs::path& root, bool followAliases)
{
    fs::path current = root;
    int depth = 0;
    for (const std::string& component : path) {
        const std::string n = d->decodeFromZip(d->encodeForZip(d->decodeFromZip(component))).toUtf8();
        if (n == "..") {
            // ".." never leads above the root folder.
            if (depth > 0) {
                current = MakeDestinationChild(current, component, followAliases);
                --depth;
            }
        } else if (!n.empty()) {
            current = MakeDestinationChild(current, component, followAliases);
            ++depth;
        }
    }
    return current;
}

bool ZipEntry::Extract(const fs::path& destination)
{
    return Extract(destination, true);
}

// The Boolean is the worker's MacBinary setting; extraction always decodes Mac data and applies the
// executable rule.
bool ZipEntry::Extract(const fs::path& destination, bool)
{
    return Extract(destination, true, true);
}

bool ZipEntry::Extract(const fs::path& destination, bool useRsrc, bool setExec)
{
    try {
        return extractOnto(destination, useRsrc, setExec);
    } catch (const std::exception& e) {
        errmsg = "Internal error (exception)";
        errdetail.note(errmsg, e);
        return false;
    }
}

bool ZipEntry::prepareDestination(const fs::path& dest, bool& createdHere)
{
    if (dest.empty()) {
        errmsg = "No destination given";
        return false;
    }
    std::error_code ec;
    fs::file_status st = fs::symlink_status(dest, ec);
    if (isFolder) {
        if (!fs::exists(st)) {
            createdHere = fs::create_directory(dest, ec);
            st = fs::symlink_status(dest, ec);
        }
        if (!fs::exists(st)) {
            errmsg = "Folder creation failed";
            return false;
        }
        if (!fs::is_directory(st)) {
            errmsg =
                "Archive entry is a folder but a file exists at the destination already. Won't replace that.";
            return false;
        }
    } else if (fs::is_directory(st)) {
        errmsg =
            "Archive entry is a file but a folder exists at the destination already. Won't replace that.";
        return false;
    }
    if (fs::is_symlink(st)) {
        fs::remove(dest, ec);
        st = fs::symlink_status(dest, ec);
        if (fs::exists(st)) {
            errmsg = "Destination exists as an alias file that can't be deleted";
            return false;
        }
    }
    if (!fs::exists(st)) {
        createdHere = createEmptyFile(dest);
        if (!createdHere)
            errmsg = "Creating destination file failed";
        return createdHere; // a file made just now is neither locked nor the archive
    }
    // Writing into the archive being read would cut it short under the reader.
    if (!isFolder && isSameFile(dest, d->theFile)) {
        errmsg = "Destination is the archive being read. Won't replace that.";
        return false;
    }
    // Locked: the owner may not write (the mode bit, so it holds for every user).
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) {
        errmsg = "Destination file is write protected";
        return false;
    }
    return true;
}

bool ZipEntry::extractOnto(const fs::path& dest, bool useRsrc, bool setExec)
{
    bool createdHere = false;
    if (!prepareDestination(dest, createdHere))
        return false;

    FileWriter out(dest);
    std::unique_ptr<RsrcForkWriter> rsrcOut = useRsrc ? std::make_unique<RsrcForkWriter>(dest) : nullptr;
    std::optional<ByteBuffer> mbHdr;
    if (!z_unzip(&out, rsrcOut.get(), useRsrc, isFolder, mbHdr)) {
        // Only what this extraction made or emptied goes: never a folder that holds earlier pages,
        // nor a file that was left untouched.
        std::error_code ec;
        if (createdHere || out.wasOpened())
            fs::remove(dest, ec);
        return false;
    }

    if (const auto t = Time())
        setModificationTime(dest, localTime(*t));
    applyFinderInformation(dest, mbHdr);
    applyMode(dest, setExec);
    return true;
}

void ZipEntry::applyFinderInformation(const fs::path& dest, const std::optional<ByteBuffer>& mbHdr)
{
    if (mbHdr) {
        ApplyMacBinaryInformation(dest, *mbHdr);
        return;
    }
    const auto services = MacFileServices::installed();
    std::string type;
    std::string creator;
    EncodedText macName;
    if (extra && extra->GetTypeCreatorName(type, creator, macName)) {
        services->setTypeAndCreator(dest, type, creator);
        if (!macName.empty())
            z_adjustMacFilename(macName, 0, dest);
        return;
    }
    if (z_icMapFilename(dest.filename().string(), type, creator))
        services->setTypeAndCreator(dest, type, creator);
}

void ZipEntry::applyMode(const fs::path& dest, bool setExec)
{
    const int32_t attributes = ExternalFileAttributes();
    const int32_t host = OSMadeBy();
    if (attributes < 0 && (host == ZipRecords::kHostMSDOS || host == ZipRecords::kHostUnix ||
                           host == ZipRecords::kHostMacintosh)) {
        ApplyUnixPermissions(dest, attributes);
        return;
    }
    if (setExec && !isFolder && !IsTextFile())
        UnixPermissions::updateUnixPermissions(dest, -1, kExecutableBits);
}

bool ZipEntry::ApplyUnixPermissions(const fs::path& item)
{
    const int32_t attributes = ExternalFileAttributes();
    return attributes < 0 && ApplyUnixPermissions(item, attributes);
}

bool ZipEntry::ApplyUnixPermissions(const fs::path& item, int32_t attributes)
{
    const auto mode = static_cast<uint32_t>(UnixPermissions::shiftRight16(attributes));
    // A link's or device's mode from an archive says nothing about the plain file made of it.
    if ((mode & kFileTypeBits) != kRegularFileType)
        return false;
    return UnixPermissions::updateUnixPermissions(item, 0, static_cast<int32_t>(mode)) == 0;
}

int32_t ZipEntry::UTCOffsetInMinutes() const
{
    return MacTime::utcOffsetInMinutes();
}

double ZipEntry::z_ulongToDouble(int32_t value) const
{
    return MacTime::ulongToDouble(value);
}

bool ZipEntry::z_icMapFilename(const std::string& name, std::string& type, std::string& creator) const
{
    return MacFileServices::installed()->mapFilename(name, type, creator);
}

void ZipEntry::ApplyMacBinaryInformation(const fs::path& item, const ByteBuffer& header)
{
    if (!existsNoFollow(item) || header.size() < MacBinary::kHeaderSize)
        return;
    ByteBuffer h = header;
    h.setOrder(ByteBuffer::Order::BigEndian);
    // Only the modification date can be set here; the file system keeps its own creation date.
    setModificationTime(item, MacTime::unixFromMacSeconds(h.uint32At(MacBinary::kModificationDate)));

    const uint8_t nameLength = std::min<uint8_t>(h.byteAt(MacBinary::kNameLength), 63);
    z_adjustMacFilename(EncodedText(h.stringAt(MacBinary::kNameLength + 1, nameLength)),
                        h.byteAt(MacBinary::kScript), item);
    const bool folder = isFolderNoFollow(item);
    const auto services = MacFileServices::installed();
    if (!folder)
        services->setTypeAndCreator(item, h.stringAt(MacBinary::kFileType, 4),
                                    h.stringAt(MacBinary::kFileCreator, 4));
    // The inited and name-locked Finder flags are not carried over.
    if (!services->setFinderFlags(item, h.byteAt(MacBinary::kFinderFlagsHigh) & 0xEE,
                                  h.byteAt(MacBinary::kFinderFlagsLow), h.byteAt(MacBinary::kScript),
                                  h.byteAt(MacBinary::kExtendedFlags)))
        services->beep();
    if (lockFiles && h.byteAt(MacBinary::kProtected) != 0 && !folder) {
        std::error_code ec;
        fs::permissions(item, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove | fs::perm_options::nofollow, ec);
    }
}

void ZipEntry::z_adjustMacFilename(const EncodedText& name, int32_t script, const fs::path& item,
                                   Platform section)
{
    std::optional<TextEncoding> encoding;
    if ((script & 0x80) == 0)
        encoding = d->platform().systemFontEncoding();
    else if ((script & 0x7F) == 0)
        encoding = TextEncoding::MacRoman; // the only script this library has an encoding for
    if (!encoding || path.empty())
        return;
    const EncodedText macName = name.definedAs(*encoding);
    const EncodedText current = EncodedText::fromUtf8(item.filename().string());
    // The name extraction gave the item, as the file system holds it.
    const EncodedText derived = EncodedText::fromUtf8(fileSystemName(d->decodeFromZip(path.back()).toUtf8()));
    if (macName.empty() || current.sameText(macName) || !current.sameText(d->cleanName(macName, section)) ||
        !current.sameText(derived))
        return;
    MacFileServices::installed()->setMacName(item, macName.toUtf8());
}
