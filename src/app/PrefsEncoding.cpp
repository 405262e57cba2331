/*
 * Reads and writes the preferences file in the encoding it was saved with. of picks the encoding
 * from the leading byte-order mark. lines then drops that mark and cuts the rest into raw per-line
 * bytes by scanning code units through unitAt, so an unchanged line can be written back byte for
 * byte. decode turns one line into text, and encode and mark build the bytes of a rewrite in the
 * same encoding.
 */
#include "app/PrefsEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LEMark("\xFF\xFE");
const QByteArray kUtf16BEMark("\xFE\xFF");
} // namespace

PrefsEncoding PrefsEncoding::of(const QByteArray& fileBytes)
{
    if (fileBytes.startsWith(kUtf8Mark))
        return PrefsEncoding(Kind::Utf8Marked);
    if (fileBytes.startsWith(kUtf16LEMark))
        return PrefsEncoding(Kind::Utf16LE);
    if (fileBytes.startsWith(kUtf16BEMark))
        return PrefsEncoding(Kind::Utf16BE);
    return PrefsEncoding(Kind::Bytes);
}

QList<QByteArray> PrefsEncoding::lines(const QByteArray& fileBytes) const
{
    const QByteArray body = fileBytes.mid(mark().size());
    const qsizetype width = isUtf16() ? 2 : 1;
    // A lone last byte of a UTF-16 file is no code unit: it stays with the last line's bytes.
    const qsizetype end = body.size() - body.size() % width;
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype at = 0;
    // Example, UTF-16LE body 61 00 0D 00 0A 00: the CR at offset 2 ends a line of bytes 61 00, the
    // LF after it is skipped, and start reaches 6, the body's size, so no empty line follows.
    while (at < end) {
        const char16_t unit = unitAt(body, at);
        at += width;
        if (unit != u'\n' && unit != u'\r')
            continue;
        lines.append(body.mid(start, at - width - start));
        if (unit == u'\r' && at < end && unitAt(body, at) == u'\n')
            at += width;
        start = at;
    }
    // Text after the last line end, with any lone odd byte, becomes the last line; an empty file
    // gives no lines at all.
    if (start < body.size())
        lines.append(body.mid(start));
    return lines;
}

QString PrefsEncoding::decode(const QByteArray& line) const
{
    if (isUtf16()) {
        QStringDecoder decoder(m_kind == Kind::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        return decoder.decode(line);
    }
    // Stateless, so a sequence cut off at the line's end counts as invalid rather than pending.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    // Bytes that are not UTF-8 are most likely an editor's Latin-1, which every byte is valid in.
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

QByteArray PrefsEncoding::encode(QStringView text) const
{
    if (isUtf16()) {
        QStringEncoder encoder(m_kind == Kind::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return encoder.encode(text);
    }
    return text.toUtf8();
}

QByteArray PrefsEncoding::mark() const
{
    switch (m_kind) {
    case Kind::Utf8Marked:
        return kUtf8Mark;
    case Kind::Utf16LE:
        return kUtf16LEMark;
    case Kind::Utf16BE:
        return kUtf16BEMark;
    case Kind::Bytes:
        break;
    }
    return {};
}

char16_t PrefsEncoding::unitAt(const QByteArray& bytes, qsizetype at) const
{
    const auto byte = [&](qsizetype i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    };
    if (m_kind == Kind::Utf16LE)
        return static_cast<char16_t>(byte(at) | byte(at + 1) << 8);
    if (m_kind == Kind::Utf16BE)
        return static_cast<char16_t>(byte(at) << 8 | byte(at + 1));
    // Bytes pass through unsigned char so values above 0x7F are not sign-extended; every byte of a
    // UTF-8 multi-byte sequence is 0x80 or above, so scanning bytes for CR and LF never cuts one.
    return byte(at);
}
