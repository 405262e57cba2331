#include "reader/BookText.h"

#include "Logging.h"
#include "catalogue/RegularFile.h"
#include "catalogue/TestHook.h"
#include "catalogue/WorkStops.h"
#include "zip/TextCodec.h"

#include <QFile>
#include <QPromise>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// A book is read and decoded a slice at a time, so that a read stopped meanwhile ends within a
// slice; Mac Roman decoded whole would also take twice the room of the text it makes.
constexpr qsizetype kSliceBytes = 1024 * 1024;

TestHook& beforeEachSlice()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// Text books are read in a pool of their own: on the book pool, or on Qt's shared one, a read would
// queue behind a book's unpack, which holds the one thread each has on a one-processor machine.
QThreadPool& readers()
{
    static QThreadPool pool;
    return pool;
}

using Read = QPromise<std::optional<QString>>;

// Whether the read is to end where it is: its reader has closed, or the program quits.
bool stopped(const Read& read)
{
    return read.isCanceled() || WorkStops::stopping();
}

void logRefusal(const QString& path, const QString& why)
{
    qCWarning(lcReader).noquote() << "Text book not read:" << path << "-" << why;
}

// The file's bytes, as many as its size says once it is open; none when the file is refused (its
// reason logged) or the read stopped. A file that grows meanwhile (a log written on) is read as it
// stood once open.
std::optional<QByteArray> bytesOf(const Read& read, const QString& path)
{
    QFile file;
    const RegularFile opened = RegularFile::open(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!opened.opened()) {
        logRefusal(path, opened.why());
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > BookText::kMostBytes) {
        logRefusal(path, QStringLiteral("%1 bytes, more than the %2 the reader reads")
                             .arg(size)
                             .arg(BookText::kMostBytes));
        return std::nullopt;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        beforeEachSlice().run();
        if (stopped(read))
            return std::nullopt;
        const qint64 got = file.read(bytes.data() + done, std::min<qint64>(kSliceBytes, size - done));
        if (got < 0) {
            logRefusal(path, file.errorString());
            return std::nullopt;
        }
        // A file cut short since it was opened is read as far as it goes.
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// The bytes decoded a slice at a time by decode; none once the read is stopped.
template <typename Decode>
std::optional<QString> inSlices(const Read& read, const QByteArray& bytes, Decode decode)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += kSliceBytes) {
        if (stopped(read))
            return std::nullopt;
        text += decode(QByteArrayView(bytes).sliced(at, std::min(kSliceBytes, bytes.size() - at)));
    }
    return text;
}

// Whether the decoder has met no error in its bytes, and ended them between two characters. It keeps
// a sequence cut at the end (as a cut download ends) for bytes still to come, and reports no error
// for it: a byte that continues no sequence ends it, and makes it one.
bool decodedWhole(QStringDecoder& utf8)
{
    const QString end = utf8(QByteArrayView("\n"));
    return !utf8.hasError() && end == QLatin1String("\n");
}

std::optional<QString> decoded(const Read& read, const QByteArray& bytes)
{
    {
        // Today's text files are UTF-8; decoding them as Mac Roman would garble every accent. A
        // sequence cut between two slices is decoded whole with the second.
        QStringDecoder utf8(QStringConverter::Utf8);
        std::optional<QString> text = inSlices(read, bytes, [&utf8](QByteArrayView slice) {
            return utf8.hasError() ? QString() : QString(utf8(slice));
        });
        if (decodedWhole(utf8))
            return text;
    } // what the failed decode made goes before the Mac Roman text is made
    return inSlices(read, bytes, [](QByteArrayView slice) {
        const std::u32string chars =
            TextCodec::decode(std::string_view(slice.data(), slice.size()), TextEncoding::MacRoman);
        return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
    });
}

// The lines the field breaks the text into, less the one after the last break.
qsizetype lineBreaksIn(const QString& text)
{
    qsizetype breaks = 0;
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length; ++at) {
        switch (text[at].unicode()) {
        case u'\r':
            // A carriage return and the line feed after it end one line.
            if (at + 1 < length && text[at + 1] == u'\n')
                break;
            ++breaks;
            break;
        case u'\n':
        case QChar::ParagraphSeparator:
        case 0xfdd0: // the field's own marks of a frame's start and end, which it breaks at too
        case 0xfdd1:
            ++breaks;
            break;
        default:
            break;
        }
    }
    return breaks;
}

std::optional<QString> textOf(const Read& read, const QString& path)
{
    const std::optional<QByteArray> bytes = bytesOf(read, path);
    if (!bytes)
        return std::nullopt;
    std::optional<QString> text = decoded(read, *bytes);
    if (!text)
        return std::nullopt;
    if (const qsizetype lines = lineBreaksIn(*text); lines > BookText::kMostLines) {
        logRefusal(path, QStringLiteral("%1 lines, more than the %2 the reader shows")
                             .arg(lines)
                             .arg(BookText::kMostLines));
        return std::nullopt;
    }
    return text;
}

} // namespace

QFuture<std::optional<QString>> BookText::read(const QString& path)
{
    return QtConcurrent::run(
        &readers(), [](Read& read, const QString& file) { read.addResult(textOf(read, file)); }, path);
}

void BookText::setBeforeEachSlice(std::function<void()> hold)
{
    beforeEachSlice().set(std::move(hold));
}

void BookText::waitForWorkers()
{
    readers().waitForDone();
}
