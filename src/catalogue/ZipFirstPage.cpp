#include "catalogue/ZipFirstPage.h"

#include "catalogue/NativePath.h"
#include "catalogue/PageOrder.h"
#include "catalogue/Pictures.h"
#include "catalogue/ZipFailureLog.h"
#include "catalogue/ZipPageList.h"
#include "zip/InfallibleOutput.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Page = ZipPageList::Page;

// The bytes of one member, kept in memory.
class MemorySink : public InfallibleOutput
{
public:
    // The buffer is the member's declared size from the start, never grown: extraction writes no
    // more than that.
    explicit MemorySink(int32_t declaredSize) { bytes.reserve(static_cast<std::size_t>(declaredSize)); }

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
};

// The pages in the order the unpacked copy's pages would have after the page sort: by bare name in
// page order. The list comes in the walk's order, which the stable sort keeps among equal names.
void sortPages(std::vector<Page>& pages)
{
    std::stable_sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        return PageOrder::less(a.components.back(), b.components.back());
    });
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
        modDB::askScaledRead(reader, ZipFirstPage::decodeSize(full, minSide));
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
    result.reason = ZipPageList::list(archive, pages);
    if (!result.reason.isEmpty())
        return result;
    sortPages(pages);
    result.outcome = pages.empty() ? Outcome::NoPages : Outcome::NoPicture;
    for (const Page& page : pages) {
        const auto entry = archive.Entry(page.index);
        if (entry->Size() > kMostPageBytes) {
            result.outcome = Outcome::Refused;
            result.reason = QStringLiteral("a page too large to read into memory");
            return result;
        }
        MemorySink sink(entry->Size());
        std::optional<ByteBuffer> macHeader;
        // Mac data is decoded as extraction decodes it. A damaged member is left to the unpacking
        // path, whose tools each treat it their own way.
        if (!entry->Extract(/*useRsrc=*/true, &sink, nullptr, macHeader)) {
            result.outcome = Outcome::Refused;
            result.reason = QString::fromStdString(entry->ErrorMessage());
            logZipFailureDetail(bookFile, *entry);
            return result;
        }
        result.picture =
            decode(sink.bytes, QString::fromStdString(page.components.back()), minSide, result.fullSize);
        if (!result.picture.isNull()) {
            result.outcome = Outcome::Picture;
            break;
        }
    }
    return result;
}
