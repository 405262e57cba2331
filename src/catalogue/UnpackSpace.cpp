#include "catalogue/UnpackSpace.h"

#include "Logging.h"
#include "catalogue/ExtractionFailure.h"
#include "catalogue/ToolRunner.h"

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

// What the tool's own listing declares the archive to unpack to; a total of -1 when it gives none.
UnpackSpace::Declared listedSizes(UnpackSpace::Lister lister, const QString& program, const QString& archive,
                                  const QString& folder)
{
    struct Listing
    {
        UnpackSpace::Lister lister;
        QString command;
        UnpackSpace::Declared (*sizes)(const QByteArray& listing);
    };
    static const Listing listings[] = {
        {UnpackSpace::Lister::Unzip, QStringLiteral("-Z"), UnpackSpace::unzipSizes},
        {UnpackSpace::Lister::Unrar, QStringLiteral("l"), UnpackSpace::unrarSizes},
        {UnpackSpace::Lister::Bsdtar, QStringLiteral("-tvf"), UnpackSpace::bsdtarSizes},
    };
    const Listing& how = *std::find_if(std::begin(listings), std::end(listings),
                                       [lister](const Listing& l) { return l.lister == lister; });
    const QStringList arguments = {how.command, archive};
    // A listing that spins on a tiny hostile archive ends as soon as its unpacking would.
    const int timeLimit =
        std::min(ToolTimeouts::kListing, ToolTimeouts::unpackTimeLimit(QFileInfo(archive).size()));
    const ToolResult listing = ToolRunner::current().run(program, arguments, folder, timeLimit);
    UnpackSpace::Declared declared;
    if (listing.finished())
        declared = how.sizes(listing.output);
    // A listing stopped as the program quits or its work is cancelled has said so itself.
    if (declared.total < 0 && !listing.stopped)
        qCInfo(lcCatalogue) << program << "cannot list" << archive << "- exit code" << listing.exitCode
                            << (listing.timedOut ? QStringLiteral("(timed out)") : lastLine(listing.errors));
    return declared;
}

// The sizes as read: none without a total, and the largest member never beyond the total (a
// member line can be forged by a name holding a line break; the total is the tool's own sum).
UnpackSpace::Declared declaredOf(qint64 total, qint64 largest, QHash<QString, qint64> members = {})
{
    if (total < 0)
        return {};
    return {total, largest < 0 ? total : std::min(largest, total), std::move(members)};
}

// The largest of the sizes in the first group of the lines that match.
qint64 largestMatch(const QList<QString>& lines, const QRegularExpression& member)
{
    qint64 largest = -1;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = member.match(line);
        if (match.hasMatch())
            largest = std::max(largest, sizeFrom(match.captured(1)));
    }
    return largest;
}

qint64 saturatingSum(qint64 a, qint64 b)
{
    constexpr auto most = std::numeric_limits<qint64>::max();
    return b > most - a ? most : a + b;
}

// Counts the refusal and logs why; returns the message.
QString refuse(const QString& archive, const QString& why)
{
    ++refusalCounter();
    const QString message = ExtractionFailure::message(archive, why);
    qCWarning(lcCatalogue).noquote() << message;
    return message;
}

} // namespace

std::optional<UnpackSpace::Declared> UnpackSpace::admits(Lister lister, const QString& program,
                                                         const QString& archive, const QString& folder)
{
    const Declared declared = listedSizes(lister, program, archive, folder);
    if (declared.total < 0)
        return std::nullopt;
    const qint64 free = bytesFree(folder);
    if (free < 0) {
        // As in the ZIP library: a volume that does not tell its free space is not held against a book.
        qCWarning(lcCatalogue) << "free space unknown for" << folder;
        return declared;
    }
    if (declared.total <= free)
        return declared;
    ExtractionFailure::tell(
        refuse(archive, QStringLiteral("its entries need %1 bytes, but the destination has only %2 "
                                       "bytes free")
                            .arg(declared.total)
                            .arg(free)));
    return std::nullopt;
}

WriteBound UnpackSpace::boundFor(const Declared& declared)
{
    // Room for what a tool writes beside the members themselves (a name's encoding, a link).
    constexpr qint64 kMargin = 1024 * 1024;
    return {declared.largest, saturatingSum(declared.total, kMargin)};
}

void UnpackSpace::refuseMemberPastSize(const QString& archive, const QString& member, qint64 declaredSize)
{
    refuse(archive, QStringLiteral("its entry \"%1\" needs %2 bytes, but its data goes on past them")
                        .arg(member)
                        .arg(declaredSize));
}

void UnpackSpace::refuseOverrun(const QString& archive, const Declared& declared, const ToolResult& run)
{
    if (run.overrun == ToolResult::Overrun::File)
        refuse(archive, QStringLiteral("its largest entry needs %1 bytes, but %2 wrote a file past them")
                            .arg(declared.largest)
                            .arg(run.program));
    else
        refuse(archive, QStringLiteral("its entries need %1 bytes, but %2 wrote %3 bytes")
                            .arg(declared.total)
                            .arg(run.program)
                            .arg(run.written));
}

int UnpackSpace::refusals()
{
    return refusalCounter();
}

UnpackSpace::Declared UnpackSpace::unzipSizes(const QByteArray& listing)
{
    // "-rw-r--r--  2.0 unx       74 b- defN 20-Jan-02 03:04 ch1/01.png" for each member, and
    // "6 files, 244 bytes uncompressed, 236 bytes compressed:  3.3%" ends the listing.
    static const QRegularExpression member(QStringLiteral("^\\S+\\s+\\d+\\.\\d+\\s+\\S+\\s+(\\d+)\\s"));
    static const QRegularExpression summary(QStringLiteral("^\\s*\\d+ files?, (\\d+) bytes uncompressed,"));
    // The name follows the member's date and time, after one blank.
    static const QRegularExpression named(QStringLiteral(
        "^\\S+\\s+\\d+\\.\\d+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\d\\d:\\d\\d (.+)$"));
    const QList<QString> lines = linesOf(listing);
    qint64 total = -1;
    QHash<QString, qint64> members;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = summary.match(line);
        if (match.hasMatch())
            total = sizeFrom(match.captured(1));
        if (const QRegularExpressionMatch file = named.match(line); file.hasMatch())
            members.insert(file.captured(2), sizeFrom(file.captured(1)));
    }
    return declaredOf(total, largestMatch(lines, member), std::move(members));
}

UnpackSpace::Declared UnpackSpace::unrarSizes(const QByteArray& listing)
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
        return {};
    static const QRegularExpression figure(QStringLiteral("^\\d+$"));
    qint64 total = -1;
    for (const QString& word : lines[last + 1].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString trimmed = word.trimmed();
        if (figure.match(trimmed).hasMatch())
            total = std::max(total, sizeFrom(trimmed));
    }
    // Each member's size starts the line under its name: "      74 01-01-80 00:00   .....A". Other
    // versions' lines are not read: their members are held to the total, and a failed run keeps no page.
    static const QRegularExpression member(QStringLiteral("^\\s+(\\d+) \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d "));
    // The name stands on the line above, after one blank.
    QHash<QString, qint64> members;
    for (qsizetype i = 1; i < last; ++i) {
        const QRegularExpressionMatch match = member.match(lines[i]);
        if (match.hasMatch() && lines[i - 1].startsWith(QLatin1Char(' ')))
            members.insert(lines[i - 1].mid(1), sizeFrom(match.captured(1)));
    }
    return declaredOf(total, largestMatch(lines, member), std::move(members));
}

UnpackSpace::Declared UnpackSpace::bsdtarSizes(const QByteArray& listing)
{
    // "-rw-r--r--  0 0      0          78 Jan  1  1980 name": mode, links, owner, group, size. A
    // line of another shape (an owner name with a space, a device's numbers) could hide a size, so
    // it makes the whole listing unreadable. bsdtar lists nothing for a file it cannot read.
    static const QRegularExpression member(QStringLiteral("^\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s"));
    qint64 total = -1;
    qint64 largest = -1;
    for (const QString& line : linesOf(listing)) {
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = member.match(line);
        if (!match.hasMatch())
            return {};
        const qint64 size = sizeFrom(match.captured(1));
        total = saturatingSum(std::max<qint64>(total, 0), size);
        largest = std::max(largest, size);
    }
    return declaredOf(total, largest);
}

void UnpackSpace::setFreeSpace(FreeSpace probe)
{
    freeSpace() = std::move(probe);
}
