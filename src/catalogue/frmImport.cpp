#include "catalogue/frmImport.h"

#include "Logging.h"
#include "catalogue/ArchiveCover.h"
#include "catalogue/BookFiles.h"
#include "catalogue/GhostScript.h"
#include "catalogue/Pictures.h"
#include "catalogue/UndecodableNames.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/HeldInput.h"
#include "controls/TextArea.h"
#include "controls/TolDBCanvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The side of the import's preview of the cover.
constexpr int kPreviewSide = 50;

QPointer<frmImport>& theWindow()
{
    static QPointer<frmImport> window;
    return window;
}

// The registered host; its window is watched, as it may be deleted before the host is replaced.
struct Host
{
    QPointer<QWidget> window;
    std::function<void(const theComic&, const QImage&)> bookStored;
};

Host& theHost()
{
    static Host host;
    return host;
}

// A group box holding a progress bar at 0 of `maximum`, both placed in window coordinates (Qt
// places a group box's children relative to it).
QProgressBar* barInGroup(QGroupBox* group, const QRect& box, const QRect& bar, int maximum)
{
    group->setGeometry(box);
    auto* progress = new QProgressBar(group);
    progress->setGeometry(bar.translated(-box.topLeft()));
    progress->setRange(0, maximum);
    progress->setValue(0);
    return progress;
}

bool isTextBook(const QString& file)
{
    return BookFiles::formatOf(file) == BookFiles::Format::Text;
}

// What a walk collects for an item of a folder. A link stands for the folder or regular file it
// points to, and one that points to nothing is left out (empty); one that points to anything else
// (a pipe, a device) is taken by its own name, under which the import refuses it.
QString walkedPath(const QFileInfo& child)
{
    if (!child.isSymLink())
        return child.absoluteFilePath();
    if (child.isDir() || child.isFile())
        return child.canonicalFilePath();
    return child.exists() ? child.absoluteFilePath() : QString();
}

// Makes the window the import window belongs to the active one again once the import window has
// gone, so that its keys answer whatever the window manager did with the focus meanwhile. A click on
// that window while the import window is up leaves the window system's focus on it, and the toolkit
// asks for the focus for the modal import window instead: a window manager that refuses leaves the
// toolkit with no active window, and with none it ignores every shortcut. The import window's close
// moves no focus, so no word of it comes from the window system: the toolkit is told. Where the
// program still holds the focus (the import window had it), the toolkit asks the window system for
// the window as the focus moves into it; where it does not, nothing is asked, and a user gone to
// another program meanwhile stays there.
void activateAgain(QWidget* window)
{
    if (window && window->isVisible())
        QApplication::setActiveWindow(window);
}

} // namespace

frmImport* frmImport::instance()
{
    if (!theWindow())
        theWindow() = new frmImport(theHost().window);
    return theWindow();
}

frmImport* frmImport::existing()
{
    return theWindow();
}

void frmImport::importItems(const QStringList& items, Platform platform)
{
    frmImport* window = instance();
    window->show();
    for (const QString& item : items) {
        window->rootFolderItem = item;
        window->PrepareImportFileList(platform);
    }
    window->DoImport(platform);
    activateAgain(theHost().window);
}

void frmImport::setHost(ImportHost host)
{
    theHost() = {host.window, std::move(host.bookStored)};
}

modDB::ImportSteps frmImport::importSteps()
{
    modDB::ImportSteps steps;
    steps.progress = [](int step) {
        if (frmImport* window = existing()) {
            window->progThisComic->setValue(step);
            window->DoAWakeUp();
        }
    };
    steps.log = [](const QString& line) {
        if (frmImport* window = existing()) {
            window->appendLogLine(line);
            window->scrollLogToEnd();
        }
    };
    steps.stored = [](const theComic& book, const QImage& cover) {
        if (theHost().bookStored)
            theHost().bookStored(book, cover);
        if (frmImport* window = existing())
            window->canThumb->setBackdrop(modDB::ScaleComicPageTo(cover, kPreviewSide));
    };
    steps.failed = [] {
        if (frmImport* window = existing())
            window->m_failed = true;
    };
    return steps;
}

bool frmImport::isAcceptedBookFile(const QString& name, Platform platform)
{
    switch (BookFiles::formatOf(name)) {
    case BookFiles::Format::ZipArchive:
    case BookFiles::Format::RarArchive:
        return true;
    case BookFiles::Format::Pdf:
        return platform == Platform::Linux ||
               (platform == Platform::Windows && modComicHandler::GhostScriptExists);
    case BookFiles::Format::Text:
        // Of the text books, the Linux walk alone takes any, and only ".txt" ones.
        return platform == Platform::Linux && BookFiles::extensionOf(name) == QLatin1String(".txt");
    case BookFiles::Format::Unknown:
        break;
    }
    return false;
}

frmImport::frmImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Importing..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(545, 273);
    createControls();
    Event_Open();
}

void frmImport::createControls()
{
    grpThisComic = new QGroupBox(QStringLiteral("This Book"), this);
    progThisComic = barInGroup(grpThisComic, {82, 14, 443, 53}, {93, 36, 421, 20}, 7);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(445, 225, 80, 28);
    btnCancel->setAutoDefault(false);
    btnCancel->setDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &frmImport::btnCancel_Action);

    grpOverAll = new QGroupBox(QStringLiteral("0 / 1"), this);
    progOverall = barInGroup(grpOverAll, {20, 79, 505, 53}, {31, 101, 483, 20}, 100);

    txtLog = TextArea::make(this, {20, 144, 505, 69}, /*readOnly=*/true);

    canThumb = new TolDBCanvas(this);
    canThumb->setGeometry(20, 14, 50, 50);

    setTabOrder(btnCancel, txtLog);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmImport::Timer1_Action);
    Timer1->start();
    canThumb->Event_Open();
}

void frmImport::Event_Open()
{
    Aborted = false;
}

void frmImport::btnCancel_Action()
{
    // Once a run with failures has ended, the button closes the window.
    if (m_heldOpen) {
        close();
        return;
    }
    Aborted = true;
    if (m_importing)
        m_stopBook.emplace(modDB::bookInProgressFolder());
    btnCancel->setEnabled(false);
    btnCancel->setText(QStringLiteral("Closing"));
    appendLogText(QStringLiteral("Cleaning up and closing..."));
    scrollLogToEnd();
    DoAWakeUp();
}

void frmImport::Timer1_Action()
{
    paintNow();
}

void frmImport::DoAWakeUp()
{
    QCoreApplication::processEvents();
    // The pending events may have closed and deleted the window.
    if (theWindow() != this)
        return;
    // A screen shows a new picture once a frame: repaints closer together than that show nothing
    // more, and the window's timer paints what the last step left.
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kFrameMs)
        return;
    paintNow();
}

void frmImport::paintNow()
{
    // While an import runs, the controls' own repaints (a progress bar repaints itself at every
    // value) are held back, and the whole window is painted here at once.
    const bool held = !updatesEnabled();
    setUpdatesEnabled(true);
    repaint();
    setUpdatesEnabled(!held);
    m_sincePaint.start();
}

void frmImport::PrepareImportFileList(Platform platform)
{
    ImportListLooper(rootFolderItem, platform);
}

void frmImport::ImportListLooper(const QString& item, Platform platform)
{
    QSet<QString> foldersOnTheWay;
    collect(item, platform, foldersOnTheWay);
}

void frmImport::collect(const QString& item, Platform platform, QSet<QString>& foldersOnTheWay)
{
    const QFileInfo info(item);
    if (info.isDir()) {
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || foldersOnTheWay.contains(canonical))
            return; // a link leading back up the walk
        foldersOnTheWay.insert(canonical);
        const QFileInfoList children = QDir(item).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& child : children) {
            const QString path = walkedPath(child);
            if (!path.isEmpty())
                collect(path, platform, foldersOnTheWay);
        }
        foldersOnTheWay.remove(canonical);
        const QStringList undecodable = UndecodableNames::filesIn(
            item, [platform](const QString& name) { return isAcceptedBookFile(name, platform); });
        for (const QString& name : undecodable)
            qCWarning(lcCatalogue).noquote() << "Importing" << QDir(item).filePath(name)
                                             << "failed: its name is not UTF-8, which Qt cannot hold";
        m_undecodable << undecodable;
        return;
    }
    // Whatever stands there under a book's name is the import's to judge: it opens only a regular file,
    // and refuses anything else (a pipe, a device) in the log without waiting on it.
    if (info.exists() && isAcceptedBookFile(info.fileName(), platform))
        FilesToImport << info.absoluteFilePath();
}

void frmImport::DoImport(Platform platform)
{
    QPointer<frmImport> self(this);
    // However the loop ends, no cover read ahead outlives it.
    const struct ForgetReadAhead
    {
        ~ForgetReadAhead() { ArchiveCover::forgetReadAhead(); }
    } forget;
    // The loads of the books wait for their outside tools and copies holding the user's input, but
    // this window's: its Cancel stops them.
    const HeldInput::Answering answering(this);
    m_askedAhead = 0;
    m_importing = true;
    setUpdatesEnabled(false);
    txtLog->setPlainText(QStringLiteral("Commencing Book Import...\n"));
    // Every book the walk found counts, those it could not list by name too.
    progOverall->setRange(0, int(FilesToImport.size() + m_undecodable.size()));
    progOverall->setValue(0);
    setOverallCaption();
    logUndecodableNames();
    while (!FilesToImport.isEmpty()) {
        progThisComic->setValue(1);
        const QString file = FilesToImport.takeLast();
        m_askedAhead = std::max<qsizetype>(m_askedAhead - 1, 0);
        DoAWakeUp();
        if (!self)
            return;
        appendLogLine(QStringLiteral("Initializing: ") + QFileInfo(file).fileName());
        if (Aborted)
            break;
        readCoversAhead(platform);
        importOne(file, platform);
        if (!self)
            return;
        DoAWakeUp();
        if (!self)
            return;
        scrollLogToEnd();
        countOneDone();
        if (Aborted)
            break;
    }
    // The book a Cancel stopped has ended: no tool of the next import is stopped.
    m_stopBook.reset();
    m_importing = false;
    setUpdatesEnabled(true);
    if (m_failed && !Aborted) {
        showFailuresUntilClosed();
        return;
    }
    // The next use of the accessor makes a fresh window even before this one is deleted.
    theWindow() = nullptr;
    close();
}

void frmImport::showFailuresUntilClosed()
{
    Timer1->stop(); // its updates are on again: the window paints itself
    progThisComic->setValue(progThisComic->maximum());
    btnCancel->setText(QStringLiteral("Close"));
    btnCancel->setDefault(true);
    btnCancel->setFocus();
    scrollLogToEnd();
    QEventLoop wait;
    m_heldOpen = &wait;
    // Closing the window ends the wait, and may delete the window before exec returns.
    wait.exec();
}

void frmImport::logUndecodableNames()
{
    for (const QString& name : std::exchange(m_undecodable, {})) {
        appendLogLine(modDB::openErrorLine(name));
        m_failed = true;
        countOneDone();
    }
}

void frmImport::readCoversAhead(Platform platform)
{
    // The book being imported holds one of the places.
    const qsizetype ahead = std::min<qsizetype>(ArchiveCover::mostHeld() - 1, FilesToImport.size());
    for (; m_askedAhead < ahead; ++m_askedAhead)
        modDB::readCoverAhead(FilesToImport.at(FilesToImport.size() - 1 - m_askedAhead), platform);
}

void frmImport::importOne(const QString& file, Platform platform)
{
    if (platform != Platform::MacOSX && isTextBook(file))
        modDB::AddBookToDBFromFile(file, platform, importSteps());
    else
        modDB::AddComicToDBFromFile(file, platform, importSteps());
}

void frmImport::countOneDone()
{
    progOverall->setValue(progOverall->value() + 1);
    setOverallCaption();
}

void frmImport::setOverallCaption()
{
    grpOverAll->setTitle(QString::number(progOverall->value()) + QStringLiteral(" / ") +
                         QString::number(progOverall->maximum()));
}

void frmImport::appendLogLine(const QString& line)
{
    appendLogText(line + QLatin1Char('\n'));
}

void frmImport::appendLogText(const QString& text)
{
    // File names go in as plain text: a name that looks like markup is shown as it is.
    QTextCursor end(txtLog->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void frmImport::scrollLogToEnd()
{
    txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}

// Escape acts as the Cancel button: during an import the window never closes by it.
void frmImport::reject()
{
    if (btnCancel->isEnabled())
        btnCancel_Action();
}

// The close box during an import acts as Cancel: the window closes itself once the book in
// progress is finished, so the import never works on a closed window.
void frmImport::closeEvent(QCloseEvent* event)
{
    // Not the dialog's own handling, which would take the close for Escape and cancel instead.
    if (!m_importing) {
        event->accept();
        if (m_heldOpen) {
            theWindow() = nullptr;
            std::exchange(m_heldOpen, nullptr)->quit();
        }
        return;
    }
    event->ignore();
    if (btnCancel->isEnabled())
        btnCancel_Action();
}
