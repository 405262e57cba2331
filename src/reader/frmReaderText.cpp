#include "reader/frmReaderText.h"

#include "Logging.h"
#include "catalogue/BookFiles.h"
#include "catalogue/PdfTools.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "controls/ReaderPrefs.h"
#include "controls/WaitLoop.h"
#include "reader/BookText.h"
#include "reader/ReaderTimers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kStartDelay = 300;
constexpr int kResumeDelay = 800;
constexpr int kRefreshPeriod = 5000;

} // namespace

frmReaderText::frmReaderText(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quarvel"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(486, 457);

    txtBook = new BookField(this);
    txtBook->setObjectName(QStringLiteral("txtBook"));
    txtBook->setReadOnly(true);
    txtBook->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtBook->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtBook->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBook->setTabChangesFocus(true);
    QPalette colours = txtBook->palette();
    colours.setColor(QPalette::Base, QColor(228, 228, 228));
    colours.setColor(QPalette::Text, QColor(0, 0, 0));
    txtBook->setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtBook);

    Timer1 = ReaderTimers::make(this, ReaderTimers::Kind::Once, kStartDelay);
    connect(Timer1, &QTimer::timeout, this, &frmReaderText::Timer1_Action);
    ReaderTimers::startOnFirstShow(this, Timer1);
    timeBookMark = ReaderTimers::make(this, ReaderTimers::Kind::Repeating, kRefreshPeriod);
    connect(timeBookMark, &QTimer::timeout, this, &frmReaderText::timeBookMark_Action);
    timeBookMark->start();
    Timer2 = ReaderTimers::make(this, ReaderTimers::Kind::Once, kResumeDelay);
    connect(Timer2, &QTimer::timeout, this, &frmReaderText::Timer2_Action);
    show();
}

// A window deleted without being closed still gives back its page folder.
frmReaderText::~frmReaderText()
{
    Event_Close();
}

void frmReaderText::applyPreferences()
{
    QPalette colours = txtBook->palette();
    colours.setColor(QPalette::Base, modPrefs::prefeBookGBColor);
    colours.setColor(QPalette::Text, modPrefs::prefeBookTextColor);
    txtBook->setPalette(colours);
    QFont font = txtBook->font();
    if (font.pointSize() != modPrefs::prefeBookTextSize) {
        font.setPointSize(modPrefs::prefeBookTextSize);
        txtBook->setFont(font);
    }
}

void frmReaderText::SetTitleOfWindow()
{
    setWindowTitle(QStringLiteral("Quarvel - ") + myBook->Name);
}

void frmReaderText::Timer1_Action()
{
    if (!myBook)
        return;
    applyPreferences();
    SetTitleOfWindow();
    const QPointer<frmReaderText> self(this);
    const QString file = bookTextFile();
    // The window may have been closed while a PDF book's text was made.
    if (!self || !myBook)
        return;
    // The window goes on while the text is read and decoded, which takes a while for a book of many
    // megabytes; the quit and the window's close are acted on meanwhile.
    using Read = QFutureWatcher<std::optional<QString>>;
    auto* read = new Read(this);
    connect(read, &Read::finished, this, [this, read] { showBookText(read); });
    read->setFuture(file.isEmpty() ? QtFuture::makeReadyFuture(std::optional<QString>())
                                   : BookText::read(file));
    m_text = read;
}

void frmReaderText::showBookText(QFutureWatcher<std::optional<QString>>* read)
{
    // What the read made goes with its watcher, once the field has taken a copy of its own. (Taking
    // the result out of the future instead would reset it, and the worker, letting go of it a moment
    // later, would end it a second time.)
    read->deleteLater();
    // A book whose text was not read (refused, unreadable, gone) shows nothing, and the bookmark
    // stored for it stays as it is.
    const std::optional<QString> text = read->result();
    if (!text) {
        Timer2->start();
        return;
    }
    // The window answers while a long text is set, and its close stops the setting.
    connect(txtBook, &BookField::bookTextSet, Timer2, qOverload<>(&QTimer::start));
    txtBook->setBookText(*text);
}

QString frmReaderText::bookTextFile()
{
    const QString kind = BookFiles::extensionOf(myBook->File);
    if (kind == QLatin1String(".txt"))
        return myBook->File;
    if (kind == QLatin1String(".pdf"))
        return ProcessPDF();
    return QString();
}

namespace {

// Whether what became of the book's folder leaves the copy of the book there for the conversion.
// Anything else ends it, so no tool runs on a copy that was never made and no text file is read that
// was never made, and the log says why once, naming the book: the copy said why it failed or was
// refused, naming the book, a folder that could not be made was named by itself, and a stop is the
// conversion's own end.
bool hasItsCopy(const FolderOutcome& outcome, const QString& book)
{
    switch (outcome.kind()) {
    case FolderOutcome::Kind::Made:
    case FolderOutcome::Kind::Kept:
        return true;
    case FolderOutcome::Kind::NotMade:
        qCWarning(lcReader).noquote()
            << "No text from" << book << "-"
            << (outcome.what().isEmpty() ? QStringLiteral("its work folder could not be made")
                                         : outcome.what());
        return false;
    case FolderOutcome::Kind::Stopped:
        qCWarning(lcReader).noquote() << "No text from" << book << "-" << outcome.reason();
        return false;
    case FolderOutcome::Kind::CopyFailed:
    case FolderOutcome::Kind::BookNotOpened:
    case FolderOutcome::Kind::Refused:
        break;
    }
    return false;
}

} // namespace

QString frmReaderText::ProcessPDF()
{
    // Taken before the waits below, each of which may act on the quit, whose close of this window
    // lets go of its book: once it has, the conversion goes no further.
    const int rowId = myBook->dbRowID;
    const QString book = myBook->File;
    const QPointer<frmReaderText> self(this);
    const auto closed = [&self] { return !self || !self->myBook; };
    const WorkFolder::Prepared work = WorkFolder::prepare(rowId, book);
    if (closed())
        return QString();
    m_folder.hold(rowId);
    // A folder another reader holds is kept as it is and may lack the copy: prepare made none there.
    const bool lacksItsCopy =
        work.outcome.kind() == FolderOutcome::Kind::Kept && !QFileInfo::exists(work.copy);
    const FolderOutcome outcome = lacksItsCopy ? WorkFolder::copyBook(book, work.copy) : work.outcome;
    if (closed() || !hasItsCopy(outcome, book))
        return QString();
    const QString text = QDir(work.folder).filePath(BookFiles::textFileNameOf(book));
    const ToolResult run = modComicHandler::runPdfToText(work.copy, text, work.folder);
    if (!run.exitedCleanly())
        qCWarning(lcReader).noquote() << "No text from" << work.copy << "-" << run.reason();
    return text;
}

void frmReaderText::Timer2_Action()
{
    // The step never acts inside a wait, which holds the user's input (a close among it) until it is
    // over: it comes after the wait.
    if (WaitLoop::putsOff(*Timer2))
        return;
    // Other windows' events run in these gaps, and this window may be closed in one of them: the
    // step then ends without touching the book.
    const QPointer<frmReaderText> self(this);
    QCoreApplication::processEvents();
    if (!self || !myBook)
        return;
    const int bookmark = modDB::GetBookMarkForComicRowID(myBook->dbRowID);
    const int line = lineOfPosition(bookmark);
    QCoreApplication::processEvents();
    if (!self || !myBook)
        return;
    if (line <= 1) {
        initialLoad = false;
        return;
    }
    // The user's input goes to the question alone while it is up, but the window still closes: the
    // question then goes unanswered and the bookmark stays as it was.
    Prompt::askOver(this,
                    {QStringLiteral("Start reading where you left off?"),
                     QStringLiteral("You have a bookmark at line ") + QString::number(line) +
                         QStringLiteral(".  Do you want to resume reading from that point?"),
                     QStringLiteral("Turn to Bookmark"), QStringLiteral("Start at the beginning")},
                    [self, bookmark](bool turn) {
                        if (!self || !self->myBook)
                            return;
                        // The field may have laid out more of its text while the question was up
                        // (shown a paragraph, changed its width): the line is taken afresh.
                        if (turn)
                            self->setTopLine(self->lineOfPosition(bookmark));
                        self->initialLoad = false;
                    });
}

void frmReaderText::timeBookMark_Action()
{
    // The top line's position in a field with no book's text is no place in the book, worth
    // storing as its bookmark.
    if (!initialLoad && txtBook->hasBookText() && myBook && modPrefs::prefAutoBookmark)
        modDB::AddUpdateBookmark(myBook->dbRowID, positionOfLine(topLine()));
    applyPreferences();
}

int frmReaderText::topLine() const
{
    return txtBook->topLine();
}

void frmReaderText::setTopLine(int line)
{
    txtBook->setTopLine(line);
}

int frmReaderText::lineOfPosition(int position) const
{
    return txtBook->lineOfPosition(position);
}

int frmReaderText::positionOfLine(int line) const
{
    return txtBook->positionOfLine(line);
}

void frmReaderText::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void frmReaderText::Event_Close()
{
    // Once the close has begun nothing of the window's own acts on it again: its timers stop, and a
    // read of the book under way, stopped at its next slice, brings nothing back, as its watcher
    // goes with the end it may have pending.
    ReaderTimers::stopAll(this);
    if (m_text) {
        m_text->cancel();
        delete m_text;
    }
    // What is left of a text being set goes with it.
    txtBook->stopSetting();
    if (myBook)
        m_folder.letGo(myBook->dbRowID);
    myBook.reset();
}
