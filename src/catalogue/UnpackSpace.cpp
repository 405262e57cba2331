#include "catalogue/UnpackSpace.h"

#include "Logging.h"
#include "catalogue/ToolRunner.h"
#include "controls/Prompt.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

UnpackSpace::FreeSpace& freeSpace()
{
    static UnpackSpace::FreeSpace probe;
    return probe;
}

std::atomic<int>& refusalCounter()
{
    static std::atomic<int> count{0};
    return count;
}

qint64 bytesFree(const QString& folder)
{
    return freeSpace() ? freeSpace()(folder) : QStorageInfo(folder).bytesAvailable();
}

// A size as the tools print it; one beyond what a file can hold reads as the most there is.
qint64 sizeFrom(const QString& digits)
{
    bool ok = false;
    const qulonglong size = digits.toULongLong(&ok);
    constexpr auto most = std::numeric_limits<qint64>::max();
    return ok && size <= qulonglong(most) ? qint64(size) : most;
}

QList<QString> linesOf(const QByteArray& listing)
{
    return QString::fromLocal8Bit(listing).split(QLatin1Char('\n'));
}

QString lastLine(const QByteArray& text)
{
    return QString::fromLocal8Bit(text).trimmed().split(QLatin1Char('\n')).last();
}

// The archive's declared unpacked total from the tool's own listing; -1 when it gives none.
qint64 listedTotal(UnpackSpace::Lister lister, const QString& program, const QString& archive,
                   const QString& folder)
{
    struct Listing
    {
        UnpackSpace::Lister lister;
        QString command;
        qint64 (*total)(const QByteArray& listing);
    };
    static const Listing listings[] = {
        {UnpackSpace::Lister::Unzip, QStringLiteral("-Zt"), UnpackSpace::unzipTotal},
        {UnpackSpace::Lister::Unrar, QStringLiteral("l"), UnpackSpace::unrarTotal},
        {UnpackSpace::Lister::Bsdtar, QStringLiteral("-tvf"), UnpackSpace::bsdtarTotal},
    };
    const Listing& how = *std::find_if(std::begin(listings), std::end(listings),
                                       [lister](const Listing& l) { return l.lister == lister; });
    const QStringList arguments = {how.command, archive};
    // A listing that spins on a tiny hostile archive ends as soon as its unpacking would.
    const int timeLimit =
        std::min(ToolTimeouts::kListing, ToolTimeouts::unpackTimeLimit(QFileInfo(archive).size()));
    const ToolResult listing = ToolRunner::current().run(program, arguments, folder, timeLimit);
    qint64 total = -1;
    if (listing.finished())
        total = how.total(listing.output);
    if (total < 0)
        qCInfo(lcCatalogue) << program << "cannot list" << archive << "- exit code" << listing.exitCode
                            << (listing.timedOut ? QStringLiteral("(timed out)") : lastLine(listing.errors));
    return total;
}

} // namespace

bool UnpackSpace::admits(Lister lister, const QString& program, const QString& archive, const QString& folder)
{
    const qint64 total = listedTotal(lister, program, archive, folder);
    if (total < 0)
        return false;
    const qint64 free = bytesFree(folder);
    if (free < 0) {
        // As in the ZIP library: a volume that does not tell its free space is not held against a book.
        qCWarning(lcCatalogue) << "free space unknown for" << folder;
        return true;
    }
    if (total <= free)
        return true;
    ++refusalCounter();
    const QString message = QStringLiteral("Extraction of \"%1\" failed: its entries need %2 bytes, but the "
                                           "destination has only %3 bytes free")
                                .arg(QFileInfo(archive).fileName())
                                .arg(total)
                                .arg(free);
    qCWarning(lcCatalogue) << message;
    Prompt::show(message);
    return false;
}

int UnpackSpace::refusals()
{
    return refusalCounter();
}

qint64 UnpackSpace::unzipTotal(const QByteArray& listing)
{
    // "6 files, 244 bytes uncompressed, 236 bytes compressed:  3.3%" ends the listing.
    static const QRegularExpression summary(QStringLiteral("^\\s*\\d+ files?, (\\d+) bytes uncompressed,"));
    qint64 total = -1;
    for (const QString& line : linesOf(listing)) {
        const QRegularExpressionMatch match = summary.match(line);
        if (match.hasMatch())
            total = sizeFrom(match.captured(1));
    }
    return total;
}

qint64 UnpackSpace::unrarTotal(const QByteArray& listing)
{
    // A rule of dashes closes the members; the line after the last one holds the member count and
    // the unpacked total (and, in some versions, the packed total and a ratio, or the count last).
    // The largest figure there is the unpacked total or above it, never below.
    static const QRegularExpression rule(QStringLiteral("^-+( +-+)*\\s*$"));
    const QList<QString> lines = linesOf(listing);
    qsizetype last = -1;
    int rules = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (rule.match(lines[i]).hasMatch()) {
            last = i;
            ++rules;
        }
    }
    // One rule alone underlines the heading of a listing that broke off: what follows is a name.
    if (rules < 2 || last + 1 >= lines.size())
        return -1;
    static const QRegularExpression figure(QStringLiteral("^\\d+$"));
    qint64 total = -1;
    for (const QString& word : lines[last + 1].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString trimmed = word.trimmed();
        if (figure.match(trimmed).hasMatch())
            total = std::max(total, sizeFrom(trimmed));
    }
    return total;
}

qint64 UnpackSpace::bsdtarTotal(const QByteArray& listing)
{
    // "-rw-r--r--  0 0      0          78 Jan  1  1980 name": mode, links, owner, group, size. A
    // line of another shape (an owner name with a space, a device's numbers) could hide a size, so
    // it makes the whole listing unreadable. bsdtar lists nothing for a file it cannot read.
    static const QRegularExpression member(QStringLiteral("^\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s"));
    qint64 total = -1;
    constexpr auto most = std::numeric_limits<qint64>::max();
    for (const QString& line : linesOf(listing)) {
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = member.match(line);
        if (!match.hasMatch())
            return -1;
        const qint64 size = sizeFrom(match.captured(1));
        total = std::max<qint64>(total, 0);
        total = size > most - total ? most : total + size;
    }
    return total;
}

void UnpackSpace::setFreeSpace(FreeSpace probe)
{
    freeSpace() = std::move(probe);
}
