#include "catalogue/UndecodableNames.h"

#include "catalogue/NativePath.h"

#include <QFile>

#include <filesystem>

namespace fs = std::filesystem;

namespace UndecodableNames {

namespace {

using Accepts = std::function<bool(const QString& name)>;

QByteArray bytesOf(const fs::path& path)
{
    return QByteArray::fromStdString(path.native());
}

bool holdsAsText(const fs::path& name)
{
    const QByteArray bytes = bytesOf(name);
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

// The length of the valid UTF-8 sequence that starts at `at`, 0 when none does.
qsizetype sequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto lead = static_cast<uchar>(bytes[at]);
    qsizetype length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || at + length > bytes.size())
        return 0;
    // The round trip refuses what the lead byte cannot tell: a missing continuation byte, an
    // overlong form, a surrogate, a code point beyond U+10FFFF.
    const QByteArray sequence = bytes.mid(at, length);
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}

// Whether the valid UTF-8 sequence of the length given at `at` is a control.
bool isControl(const QByteArray& bytes, qsizetype at, qsizetype length)
{
    const auto lead = static_cast<uchar>(bytes[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<uchar>(bytes[at + 1]) < 0xA0;
}

void addIfAccepted(const fs::directory_entry& entry, const fs::path& folder, const Accepts& accepted,
                   QStringList& found)
{
    std::error_code error;
    if (entry.is_regular_file(error) && accepted(QFile::decodeName(bytesOf(entry.path().filename()))))
        found << escaped(bytesOf(entry.path().lexically_relative(folder)));
}

void addFilesAt(const fs::directory_entry& entry, const fs::path& folder, const Accepts& accepted,
                QStringList& found)
{
    std::error_code error;
    if (!entry.is_directory(error)) {
        addIfAccepted(entry, folder, accepted, found);
        return;
    }
    // Links below are not followed, so this walk cannot go round.
    for (fs::recursive_directory_iterator it(entry.path(), error), end; !error && it != end;
         it.increment(error))
        addIfAccepted(*it, folder, accepted, found);
}

} // namespace

QStringList filesIn(const QString& folder, const Accepts& accepted)
{
    QStringList found;
    const fs::path root = NativePath::fromQString(folder);
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!holdsAsText(it->path().filename()))
            addFilesAt(*it, root, accepted, found);
    }
    found.sort();
    return found;
}

QString escaped(const QByteArray& name, Controls controls)
{
    QString text;
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = sequenceAt(name, at);
        if (length > 0 && !(controls == Controls::Escaped && isControl(name, at, length))) {
            text += QString::fromUtf8(name.mid(at, length));
            at += length;
        } else {
            text += QStringLiteral("\\x%1").arg(static_cast<uchar>(name[at]), 2, 16, QLatin1Char('0'));
            ++at;
        }
    }
    return text;
}

} // namespace UndecodableNames
