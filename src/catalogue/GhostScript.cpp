/*
 * Finds GhostScript and builds what running it takes. The Windows lookup fills the two shared
 * globals that ghostScriptProgram reads, and NoGhostScriptMessage offers the download when none is
 * found. ghostScriptArguments renders one page into an output name made with
 * ghostScriptOutputName, and ghostScriptPageCount reads the count back from GhostScript's answer.
 */
#include "catalogue/GhostScript.h"

#include "catalogue/PdfTools.h"
#include "controls/Prompt.h"
#include "controls/UrlOpener.h"

#include <QFileInfo>

namespace modComicHandler {

bool GhostScriptExists = false;
QString GhostScriptCMDExe;

namespace {

const QString kGhostScriptSite = QStringLiteral("ghostscript.com");
const QUrl kGhostScriptDownload(QStringLiteral("https://ghostscript.com/releases/gsdnld.html"));

} // namespace

void FindGhostScriptFileWindows()
{
    // GhostScriptExists is cleared first, so a lookup that fails leaves it false whatever an
    // earlier lookup found.
    GhostScriptExists = false;
    const QString exe = QStringLiteral("C:\\Program Files\\gs\\gs8.63\\bin\\gswin32c.exe");
    // Only on Windows is this path absolute; elsewhere it would name a file in the current folder.
    const QFileInfo info(exe);
    if (!info.isAbsolute() || !info.isFile())
        return;
    GhostScriptCMDExe = exe;
    GhostScriptExists = true;
}

void NoGhostScriptMessage()
{
    const Prompt::Question question{
        QStringLiteral("GhostScript required for PDF reading."),
        QStringLiteral("GhostScript (a free tool) is required to read PDF files.  It can be obtained from ") +
            kGhostScriptSite + QLatin1Char('.'),
        QStringLiteral("Get GhostScript"), QStringLiteral("Cancel"), /*caution=*/true};
    // The download page opens only when Prompt::ask returns true; Cancel, or any other false
    // answer, ends here.
    if (!Prompt::ask(question))
        return;
    UrlOpener::open(kGhostScriptDownload);
}

QString ghostScriptProgram(Platform platform)
{
    if (platform == Platform::Linux)
        return QStringLiteral("gs");
    if (platform == Platform::Windows)
        return GhostScriptCMDExe;
    return {}; // Mac OS X renders nothing: its PDF pages have no picture
}

// One page at a time: FirstPage and LastPage both take the same number, so page 7 gives
// -dFirstPage=7 and -dLastPage=7. -dBATCH and -dNOPAUSE let GhostScript finish without waiting for
// a key.
QStringList ghostScriptArguments(int page, const QString& output, const QString& bookFile)
{
    const QString number = QString::number(page);
    return {QStringLiteral("-dSAFER"),
            QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-sDEVICE=jpeg"),
            QStringLiteral("-r150"),
            QStringLiteral("-dFirstPage=") + number,
            QStringLiteral("-dLastPage=") + number,
            QStringLiteral("-dTextAlphaBits=4"),
            QStringLiteral("-dGraphicsAlphaBits=4"),
            QStringLiteral("-dMaxStripSize=8192"),
            QStringLiteral("-sOutputFile=") + output,
            bookFile};
}

QString ghostScriptOutputName(const QString& file)
{
    QString output = file;
    // For example, "50% off.jpg" becomes "50%% off.jpg".
    output.replace(QLatin1Char('%'), QLatin1String("%%"));
    return output;
}

int ghostScriptPageCount(const QByteArray& output)
{
    const QString text = QString::fromLatin1(output);
    const QString start = QStringLiteral("pages in the file: ");
    // Case is ignored, so "Pages in the file: " matches too. For an answer holding "pages in the
    // file: 37 No pages", the text between the two markers is " 37 ", trimmed to "37" for
    // leadingNumber. A missing marker of either kind gives 0.
    const int from = text.indexOf(start, 0, Qt::CaseInsensitive);
    if (from < 0)
        return 0;
    const int numberAt = from + start.size();
    const int to = text.indexOf(QStringLiteral("No pages"), numberAt, Qt::CaseInsensitive);
    if (to < 0)
        return 0;
    return leadingNumber(text.mid(numberAt, to - numberAt).trimmed());
}

} // namespace modComicHandler
