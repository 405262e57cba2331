#include "catalogue/ZipPageList.h"

#include "catalogue/PageOrder.h"
#include "catalogue/PageWalk.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipRecords.h"

#include <algorithm>
#include <set>

namespace {

// A page member larger than this is left to the unpacking path: the first-page reading holds a
// whole member in memory.
constexpr int32_t kMaxPageBytes = 256 * 1024 * 1024;

bool isValidUtf8(const std::string& bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(raw).toUtf8() == raw;
}

std::string foldCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The stored name split at "/", or none when extraction could put it anywhere but there under
// exactly that name: an absolute or climbing path, empty or "." components, separators and
// characters the extraction or the other tools rewrite, bytes that are no UTF-8.
bool plainComponents(const std::string& name, std::vector<std::string>& components)
{
    if (name.empty() || !isValidUtf8(name))
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ':')
            return false;
    }
    components.clear();
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::size_t end = slash == std::string::npos ? name.size() : slash;
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        components.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return !components.empty();
}

bool isLink(const ZipEntry& entry)
{
    constexpr uint32_t kTypeMask = 0170000;
    constexpr uint32_t kLink = 0120000;
    return entry.OSMadeBy() == ZipRecords::kHostUnix &&
           ((static_cast<uint32_t>(entry.ExternalFileAttributes()) >> 16) & kTypeMask) == kLink;
}

// Why extraction could make something else of this entry than a plain file or folder at its own
// name; empty when it cannot.
QString unusual(ZipEntry& entry, std::vector<std::string>& components)
{
    const std::string& name = entry.z_origEncodedName();
    if (!plainComponents(name, components))
        return QStringLiteral("a member name extraction would change");
    if (entry.z_hasDittoName)
        return QStringLiteral("a Mac companion member");
    if (isLink(entry))
        return QStringLiteral("a link member");
    if (entry.IsDirectory())
        return {};
    if (!entry.CanExtract())
        return QStringLiteral("a member the library cannot extract");
    if (entry.Size() < 0 || entry.CompressedSize() < 0 || entry.Size() > kMaxPageBytes)
        return QStringLiteral("a member too large");
    std::string type, creator;
    EncodedText macName;
    const auto extra = entry.ExtraFieldInCentralDir();
    if (extra && extra->GetTypeCreatorName(type, creator, macName))
        return QStringLiteral("a member with Mac file information");
    return {};
}

// Every path an extraction makes, kept once: a second member on the same path (letter case
// ignored, as some file systems do) or a file where a folder has to be makes the result depend
// on the order of extraction.
class PathSet
{
public:
    bool add(const std::vector<std::string>& components, bool isFolder)
    {
        std::string path;
        for (std::size_t i = 0; i < components.size(); ++i) {
            path += (i ? "/" : "") + foldCase(components[i]);
            const bool folder = isFolder || i + 1 < components.size();
            if (folder ? m_files.count(path) : (m_files.count(path) || m_folders.count(path)))
                return false;
            (folder ? m_folders : m_files).insert(path);
        }
        return true;
    }

private:
    std::set<std::string> m_files;
    std::set<std::string> m_folders;
};

// Why the members do not each lie whole in the archive's data apart from every other; empty when
// they do. Records that share or cross members (a bomb's trick, or damage) make the library and
// unzip part ways: the library fails at such a member, unzip refuses the whole archive, but not a
// run that finds the members it would check already on disk.
QString overlapping(const ZipArchive& archive)
{
    std::vector<ZipEntry::Extent> extents;
    for (int32_t i = 1; i <= archive.EntryCount(); ++i) {
        const auto entry = archive.Entry(i);
        for (ZipEntry* member : {entry.get(), entry->companion().get()}) {
            if (!member)
                continue;
            const auto extent = member->MemberExtent();
            if (!extent)
                return QStringLiteral("a member whose local header is missing");
            extents.push_back(*extent);
        }
    }
    std::sort(extents.begin(), extents.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    int64_t previousEnd = 0;
    for (const ZipEntry::Extent& extent : extents) {
        if (extent.start < previousEnd)
            return QStringLiteral("members that overlap");
        if (extent.end > archive.DirectoryStart())
            return QStringLiteral("a member outside the archive's data");
        previousEnd = extent.end;
    }
    return {};
}

} // namespace

QString ZipPageList::list(const ZipArchive& archive, std::vector<Page>& pages)
{
    PathSet paths;
    for (int32_t i = 1; i <= archive.EntryCount(); ++i) {
        const auto entry = archive.Entry(i);
        Page page;
        const QString reason = unusual(*entry, page.components);
        if (!reason.isEmpty())
            return reason;
        if (!paths.add(page.components, entry->IsDirectory()))
            return QStringLiteral("two members on one path");
        // An empty member is what extraction leaves of a failed one: never a page.
        if (entry->IsDirectory() || entry->Size() == 0 ||
            !modComicHandler::isPageName(page.components.back()))
            continue;
        page.index = i;
        pages.push_back(std::move(page));
    }
    if (const QString reason = overlapping(archive); !reason.isEmpty())
        return reason;
    // The walk lists each folder in page order and goes depth first: the order of the paths'
    // components, each by the walk's own comparison.
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        return std::lexicographical_compare(a.components.begin(), a.components.end(), b.components.begin(),
                                            b.components.end(), PageOrder::less);
    });
    return {};
}
