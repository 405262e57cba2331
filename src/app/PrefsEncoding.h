#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// How the preferences file's text is stored, as an editor may have saved it. A file that starts
// with a UTF-16 byte-order mark is UTF-16 in that byte order; a file that starts with the UTF-8
// mark, or with no mark, is a file of 8-bit lines, each read as UTF-8 where it is valid UTF-8 and
// as Latin-1 where it is not. A rewrite keeps the file's mark and writes new text in its encoding
// (UTF-8 for 8-bit files), so lines read as UTF-16 never come back as bytes of another encoding.
class PrefsEncoding
{
public:
    // An 8-bit file without a mark: what the program writes from scratch.
    PrefsEncoding() = default;

    // The encoding a file's bytes announce by their first bytes.
    static PrefsEncoding of(const QByteArray& fileBytes);

    // The file's lines as the bytes they were read from, without the mark and without line ends:
    // LF, CRLF and CR each end a line, and a line end at the very end opens no further line.
    QList<QByteArray> lines(const QByteArray& fileBytes) const;

    QString decode(const QByteArray& line) const;
    QByteArray encode(QStringView text) const;
    // The byte-order mark a rewrite starts with; empty for none.
    QByteArray mark() const;

private:
    enum class Kind
    {
        Bytes,
        Utf8Marked,
        Utf16LE,
        Utf16BE
    };
    explicit PrefsEncoding(Kind kind) : m_kind(kind) {}

    bool isUtf16() const { return m_kind == Kind::Utf16LE || m_kind == Kind::Utf16BE; }
    // The code unit at a byte offset: a byte, or two in the file's byte order.
    char16_t unitAt(const QByteArray& bytes, qsizetype at) const;

    Kind m_kind = Kind::Bytes;
};
