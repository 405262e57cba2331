#include "catalogue/ZipFirstPage.h"

#include "catalogue/NativePath.h"
#include "catalogue/PageOrder.h"
#include "catalogue/ZipFailureLog.h"
#include "catalogue/modComicHandler.h"
#include "zip/SeqDataOutputStream.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipRecords.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// A page member larger than this is left to the unpacking path, which never holds a whole member
// in memory.
constexpr int32_t kMaxPageBytes = 256 * 1024 * 1024;

// The bytes of one member, kept in memory.
class MemorySink : public SeqDataOutputStream
{
public:
    std::string bytes;

    bool Write(const std::string& data) override
    {
        bytes += data;
        return true;
    }
    bool Open() override
    {
        bytes.clear();
        return true;
    }
    bool Close() override { return true; }
    void GetErrorDescription(int32_t& code, std::string& msg) override
    {
        code = 0;
        msg.clear();
    }
    bool Skip(int32_t) override { return true; }
    void ClearError() override {}
    bool Flush() override { return true; }
};

// A member the page walk would take from the unpacked copy.
struct Page
{
    QString name;                        // the bare file name, whose suffix names the format
    std::vector<std::string> components; // its path, which gives the walk's order
    int32_t index = 0;
};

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

// The pages in the order the unpacked copy's pages would have after the page sort: by bare name in
// page order, and among equal names in the walk's order (folders listed in page order, depth first).
void sortPages(std::vector<Page>& pages)
{
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        if (const int order = PageOrder::compare(a.components.back(), b.components.back()))
            return order < 0;
        return std::lexicographical_compare(a.components.begin(), a.components.end(), b.components.begin(),
                                            b.components.end(), PageOrder::less);
    });
}

// Lists the pages, or says why the archive must be unpacked instead.
QString listPages(const ZipArchive& archive, std::vector<Page>& pages)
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
        page.name = QString::fromStdString(page.components.back());
        page.index = i;
        pages.push_back(std::move(page));
    }
    sortPages(pages);
    return {};
}

QImage decode(const std::string& bytes, const QString& name, int minSide, QSize& fullSize)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The name's suffix is the first guess at the format, as it is for a page file.
    QImageReader reader(&buffer, name.section(QLatin1Char('.'), -1).toLower().toLatin1());
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(ZipFirstPage::decodeSize(full, minSide));
    const QImage picture = reader.read();
    fullSize = full.isValid() ? full : picture.size();
    return picture;
}

} // namespace

QSize ZipFirstPage::decodeSize(QSize full, int minSide)
{
    // Halving steps, as a JPEG decoder shrinks a picture while it decodes it, for nearly nothing.
    const int longer = std::max(full.width(), full.height());
    int step = 1;
    while (step < 8 && longer / (step * 2) >= minSide)
        step *= 2;
    return step == 1 ? full : QSize(std::max(1, full.width() / step), std::max(1, full.height() / step));
}

ZipFirstPage::Result ZipFirstPage::read(const QString& bookFile, int minSide)
{
    // Whatever the library meets that it did not expect leaves the book to the unpacking path.
    try {
        return readPages(bookFile, minSide);
    } catch (const std::exception& unexpected) {
        Result refused;
        refused.reason = QString::fromUtf8(unexpected.what());
        return refused;
    }
}

ZipFirstPage::Result ZipFirstPage::readPages(const QString& bookFile, int minSide)
{
    Result result;
    ZipArchive archive;
    if (!archive.Open(NativePath::fromQString(bookFile))) {
        result.reason = QString::fromStdString(archive.ErrorMessage());
        logZipFailureDetail(bookFile, archive);
        return result;
    }
    std::vector<Page> pages;
    result.reason = listPages(archive, pages);
    if (!result.reason.isEmpty())
        return result;
    result.outcome = pages.empty() ? Outcome::NoPages : Outcome::NoPicture;
    for (const Page& page : pages) {
        MemorySink sink;
        std::optional<ByteBuffer> macHeader;
        // Mac data is decoded as extraction decodes it. A damaged member is left to the unpacking
        // path, whose tools each treat it their own way.
        const auto entry = archive.Entry(page.index);
        if (!entry->Extract(/*useRsrc=*/true, &sink, nullptr, macHeader)) {
            result.outcome = Outcome::Refused;
            result.reason = QString::fromStdString(entry->ErrorMessage());
            logZipFailureDetail(bookFile, *entry);
            return result;
        }
        result.picture = decode(sink.bytes, page.name, minSide, result.fullSize);
        if (!result.picture.isNull()) {
            result.outcome = Outcome::Picture;
            break;
        }
    }
    return result;
}
