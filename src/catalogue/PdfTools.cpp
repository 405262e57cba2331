#include "catalogue/PdfTools.h"

#include "catalogue/ToolRunner.h"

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

ToolResult runPdfInfo(const QString& pdf, const QString& workingFolder)
{
    return ToolRunner::current().run(QStringLiteral("pdfinfo"), {pdf}, workingFolder,
                                     ToolTimeouts::kPageCount, WriteBound::fixed());
}

int pdfinfoPageCount(const QByteArray& output)
{
    // The title and other free-text fields come before the count and may hold anything, a line
    // starting "Pages:" included; the fields after it are pdfinfo's own. So the last such line is
    // the count.
    int count = 0;
    for (const QByteArray& line : output.split('\n')) {
        if (line.left(6).toLower() == "pages:")
            count = leadingNumber(QString::fromLatin1(line.mid(6)).trimmed());
    }
    return count;
}

ToolResult runPdfToText(const QString& pdf, const QString& textFile, const QString& workingFolder)
{
    return ToolRunner::current().run(QStringLiteral("pdftotext"), {pdf, textFile}, workingFolder,
                                     ToolTimeouts::kPdfToText, WriteBound::fixed());
}

} // namespace modComicHandler
