#include "catalogue/PdfPageCount.h"

#include <algorithm>

namespace modComicHandler {

namespace {
// A hostile PDF can claim billions of pages; no real book comes near this.
constexpr int kMaxPdfPages = 100000;
} // namespace

int leadingNumber(const QString& text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            break;
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), kMaxPdfPages);
    }
    return static_cast<int>(value);
}

} // namespace modComicHandler
