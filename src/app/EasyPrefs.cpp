#include "app/EasyPrefs.h"

#include "Logging.h"
#include "app/PrefsEncoding.h"
#include "catalogue/DataFolder.h"
#include "catalogue/NativePath.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/RegularFile.h"
#include "catalogue/WholeFile.h"
#include "zip/MacFileServices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace EasyPrefs {

namespace {

// The bytes a line was read from; none for a line the program stored.
using LineBytes = std::optional<QByteArray>;

struct Store
{
    QString prefFile;
    QStringList prefNames;
    QStringList prefItems;
    // Each line's bytes as read: a line whose text the program leaves as it is goes back to the
    // file unchanged, so a rewrite never re-encodes what it did not write.
    QList<LineBytes> nameBytes;
    QList<LineBytes> itemBytes;
    PrefsEncoding encoding;
    // Where the quit saves the store: the file the start read, at the name or where a link at the
    // name led, or the file it made; empty when the start left what it found alone, for the rest
    // of the run.
    QString savePath;
};

Store& store()
{
    static Store s;
    return s;
}

// Index of the first pair with that key, or -1.
qsizetype indexOf(const QString& key)
{
    const QStringList& names = store().prefNames;
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (names[k].compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return -1;
}

void appendPair(const QString& name, const QString& item, const LineBytes& nameBytes,
                const LineBytes& itemBytes)
{
    store().prefNames.append(name);
    store().prefItems.append(item);
    store().nameBytes.append(nameBytes);
    store().itemBytes.append(itemBytes);
}

void loadPairs(const QByteArray& fileBytes)
{
    store().encoding = PrefsEncoding::of(fileBytes);
    const PrefsEncoding& encoding = store().encoding;
    const QList<QByteArray> lines = encoding.lines(fileBytes);
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        // A last key without its value line reads as the empty value, which the next write adds.
        const LineBytes item = i + 1 < lines.size() ? LineBytes(lines[i + 1]) : std::nullopt;
        appendPair(encoding.decode(lines[i]), item ? encoding.decode(*item) : QString(), lines[i], item);
    }
}

QByteArray lineBytes(const LineBytes& bytes, const QString& text)
{
    return bytes ? *bytes : store().encoding.encode(text);
}

int numberFromText(const QString& text)
{
    // A decimal number at the start of the text, after blanks; what follows it is ignored.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    const double value = std::trunc(match.captured(1).toDouble());
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lowest, highest));
}

bool booleanFromText(const QString& text)
{
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QColor colorFromText(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    int rgb[3] = {0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < fields.size(); ++i)
        rgb[i] = std::clamp(numberFromText(fields[i]), 0, 255);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

QString colorText(const QColor& color)
{
    return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whether the opened file holds exactly these bytes.
bool holds(QFile& file, const QByteArray& bytes)
{
    return file.size() == bytes.size() && file.readAll() == bytes;
}

// Opens the preferences file at the path for reading, never waiting on what stands there. A link
// there counts as no regular file.
RegularFile openPrefFile(QFile& file, const QString& path)
{
    return RegularFile::open(file, path, QIODevice::ReadOnly, RegularFile::Links::Refused);
}

// The same for the file at the name, or the file a link there leads to, as a user who keeps the
// file elsewhere (in a repository of settings) links it; readFrom tells which. The link is
// followed once, to a path that holds no link, which is opened as no link again: what is read is
// the file at the path that the quit replaces, whatever the link is made to lead to meanwhile.
RegularFile openPrefFileOrItsLink(QFile& file, QString& readFrom)
{
    readFrom = store().prefFile;
    const RegularFile atName = openPrefFile(file, readFrom);
    if (atName.found() != RegularFile::Found::Link)
        return atName;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(NativePath::fromQString(readFrom), ec);
    // A link to nothing, or through a folder that cannot be searched.
    if (ec)
        return atName;
    readFrom = NativePath::toQString(target);
    return openPrefFile(file, readFrom);
}

// A pipe or a device would hold a read until someone writes to it, and a rewrite would put a plain
// file in its place; a file that exists but cannot be read would have the user's settings replaced
// by defaults: either is left alone for the rest of the run, and so is a link to nothing.
void leaveAlone(const RegularFile& found, const QString& path)
{
    if (found.found() == RegularFile::Found::Unreadable)
        qCWarning(lcApp) << "preferences left alone: cannot read" << path << found.reason();
    else
        qCWarning(lcApp) << "preferences left alone: not a regular file:" << path;
}

// An empty file, as every lookup then gives its default; false when something took the missing
// file's place meanwhile, which is left alone as if the start had found it: nothing is made through
// a link. A folder that cannot be written shows only in that the later write fails too.
bool createEmpty(const QString& path)
{
    return OwnerOnly::makeFile(path) || errno != EEXIST;
}

} // namespace

void InitPrefFile(const QString& name)
{
    store().prefFile = QDir(modDB::QuarvelFolder()).filePath(name);
    QFile file;
    QString readFrom;
    const RegularFile found = openPrefFileOrItsLink(file, readFrom);
    if (found.opened()) {
        loadPairs(file.readAll());
        store().savePath = readFrom;
    } else if (found.found() == RegularFile::Found::Nothing && createEmpty(store().prefFile)) {
        store().savePath = store().prefFile;
    } else {
        leaveAlone(found, readFrom);
    }
}

QString GetPrefString(const QString& key, const QString& defaultValue)
{
    const qsizetype k = indexOf(key);
    return k < 0 ? defaultValue : store().prefItems[k];
}

int GetPrefNumber(const QString& key, int defaultValue)
{
    return numberFromText(GetPrefString(key, QString::number(defaultValue)));
}

int GetPrefNumber(const QString& key, int defaultValue, PrefRange range)
{
    return range.clamp(GetPrefNumber(key, defaultValue));
}

bool GetPrefBoolean(const QString& key, bool defaultValue)
{
    return booleanFromText(GetPrefString(key, booleanText(defaultValue)));
}

QColor GetPrefColor(const QString& key, const QColor& defaultValue)
{
    return colorFromText(GetPrefString(key, colorText(defaultValue)));
}

void SetPrefString(const QString& key, const QString& value)
{
    const qsizetype k = indexOf(key);
    if (k < 0) {
        appendPair(key, value, std::nullopt, std::nullopt);
        return;
    }
    // The stored key keeps its own letter case, and an unchanged value its own bytes.
    if (store().prefItems[k] != value) {
        store().prefItems[k] = value;
        store().itemBytes[k].reset();
    }
}

void SetPrefNumber(const QString& key, int value)
{
    SetPrefString(key, QString::number(value));
}

void SetPrefNumber(const QString& key, int value, PrefRange range)
{
    const qsizetype k = indexOf(key);
    if (k >= 0 && range.clamp(numberFromText(store().prefItems[k])) == value)
        return;
    SetPrefNumber(key, value);
}

void SetPrefBoolean(const QString& key, bool value)
{
    SetPrefString(key, booleanText(value));
}

void SetPrefColor(const QString& key, const QColor& value)
{
    SetPrefString(key, colorText(value));
}

void WritePrefsFile(Platform platform)
{
    const QString path = store().savePath;
    if (path.isEmpty())
        return;
    const QByteArray lineEnd =
        store().encoding.encode(platform == Platform::Windows ? QStringView(u"\r\n") : QStringView(u"\n"));
    QByteArray text = store().encoding.mark();
    for (qsizetype k = 0; k < store().prefNames.size(); ++k) {
        text += lineBytes(store().nameBytes[k], store().prefNames[k]) + lineEnd;
        text += lineBytes(store().itemBytes[k], store().prefItems[k]) + lineEnd;
    }
    // A run that changed no setting (every quit writes the store) does not wait for the disk to
    // take the bytes it already holds.
    QFile current;
    if (openPrefFile(current, path).opened() && holds(current, text))
        return;
    current.close();
    // Renamed over whatever stands at the file's place, which a link put there during the run does
    // not lead elsewhere: it is replaced. The old file stays in place until the new one is
    // complete, so a failed write leaves the old settings, and is logged only, as the settings have
    // no other place to report to.
    const QString failure = WholeFile::replace(path, text);
    if (!failure.isEmpty()) {
        qCWarning(lcApp) << "preferences not saved:" << path << failure;
        return;
    }
    // The new file is a new item: on Mac OS X it gets the preferences' file type again (the creator
    // is not set); the other platforms keep no type codes.
    if (platform == Platform::MacOSX)
        MacFileServices::installed()->setFileType(NativePath::fromQString(path), "pref");
}

void resetForTest()
{
    store() = Store{};
}

} // namespace EasyPrefs
