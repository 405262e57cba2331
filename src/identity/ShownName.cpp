#include "identity/ShownName.h"

#include <QFile>

namespace ShownName {

namespace {

// How many bytes from `at` make one whole UTF-8 character that is no control; none where they do
// not (a control, a stray or cut byte, an overlong or out-of-range form).
int printableAt(const QByteArray& bytes, qsizetype at)
{
    const auto lead = uchar(bytes[at]);
    if (lead < 0x80)
        return lead >= 0x20 && lead < 0x7f ? 1 : 0;
    int size = 0;
    char32_t code = 0;
    if ((lead & 0xe0) == 0xc0) {
        size = 2;
        code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        size = 3;
        code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        size = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + size > bytes.size())
        return 0;
    for (int next = 1; next < size; ++next) {
        const auto byte = uchar(bytes[at + next]);
        if ((byte & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte & 0x3f);
    }
    // The least character each size may hold: a smaller one in more bytes is a second spelling.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed = code >= kLeast[size] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    const bool control = code < 0xa0;
    return wellFormed && !control ? size : 0;
}

} // namespace

QString of(const QByteArray& name)
{
    QString shown;
    for (qsizetype at = 0; at < name.size();) {
        if (const int size = printableAt(name, at)) {
            shown += QString::fromUtf8(name.mid(at, size));
            at += size;
            continue;
        }
        shown += QStringLiteral("\\x%1").arg(uchar(name[at]), 2, 16, QLatin1Char('0'));
        ++at;
    }
    return shown;
}

QString of(const QString& name)
{
    return of(QFile::encodeName(name));
}

} // namespace ShownName
