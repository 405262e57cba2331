#pragma once

#include "Platform.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkStops.h"
#include "catalogue/modDBImport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class QImage;
class TolDBCanvas;
class theComic;

// The import window: collects the book files below the items it is given, then imports them one
// at a time, last found first, showing a log, a per-book bar, an overall bar and the new cover.
// At most one exists; it closes itself when its import ends and is never used for a second one.
//
// The whole import runs inside the caller's call on the user-interface thread; the window stays
// alive by letting pending events through after every step (DoAWakeUp), and its own input goes on
// also while a book's load waits for an outside tool or the copy of the book (HeldInput::Answering).
// Cancel, Escape and the close box all stop the import after the book in progress, whose outside
// tools and copy they stop (a tool or a render that hangs would hold it to the tool's time limit),
// and whose load then tries no further loader: a book cut short so is not imported. The window
// never closes under the import.
//
// A run in which a file could not be imported does not close at its end: it keeps the window,
// and its log, on screen until the user closes it (the button, now "Close", Return, Escape or the
// close box), so no failure passes unseen. A run the user stopped closes as asked.
class frmImport : public QDialog
{
    Q_OBJECT
public:
    // The one import window, created (not shown) on first use.
    static frmImport* instance();
    // The window when one exists, else null; never creates one.
    static frmImport* existing();

    // The import protocol for every caller: shows the window, collects each item (a file or a
    // folder) in turn and imports what was collected. Returns once the window has closed.
    static void importItems(const QStringList& items, Platform platform = kBuildPlatform);

    // What the import knows of the library window, registered by that window as it is built: the
    // window the import window belongs to, and what it does with each book the import stores (the
    // book with its row id, and its cover). The import decides nothing about what the library
    // shows. None registered, the import window stands alone and the books go into the library
    // without a word to anyone.
    struct ImportHost
    {
        QWidget* window = nullptr;
        std::function<void(const theComic& book, const QImage& cover)> bookStored;
    };
    static void setHost(ImportHost host);

    // What the one-book import tells, shown in the window while it exists: the per-book bar (each
    // step lets the pending events through), the log, and each stored book's preview here; each
    // stored book also goes to the host. Once the window is gone the book is still finished, and
    // only the host hears of it.
    static modDB::ImportSteps importSteps();

    // Whether a file is one this section's import takes, by its extension.
    static bool isAcceptedBookFile(const QString& name, Platform platform = kBuildPlatform);

    // The file or folder the next PrepareImportFileList walks.
    QString rootFolderItem;
    // The accepted files in the order found; DoImport takes them from the end.
    QStringList FilesToImport;
    // The stop flag, set by Cancel.
    bool Aborted = false;

    QGroupBox* grpThisComic = nullptr;
    QProgressBar* progThisComic = nullptr;
    QPushButton* btnCancel = nullptr;
    QGroupBox* grpOverAll = nullptr;
    QProgressBar* progOverall = nullptr;
    QTextEdit* txtLog = nullptr;
    TolDBCanvas* canThumb = nullptr;
    QTimer* Timer1 = nullptr;

    void btnCancel_Action();
    void Timer1_Action();
    void Event_Open();
    // Appends the accepted files at or below rootFolderItem.
    void PrepareImportFileList(Platform platform = kBuildPlatform);
    // Appends the accepted files at or below an item, whatever they are (the import refuses what is
    // no regular file): folders walked in name order, depth first, links taken for the folder or
    // regular file they point to; a folder already on the way down is not entered again.
    void ImportListLooper(const QString& item, Platform platform = kBuildPlatform);
    // Imports the collected files, last first, until the list is empty or Cancel was pressed, then
    // closes the window, or after a failure waits until the user has closed it.
    void DoImport(Platform platform = kBuildPlatform);
    // Lets the pending events run, then repaints the window.
    void DoAWakeUp();

    // The log, as the one-book import writes it: a line, or text without a line end.
    void appendLogLine(const QString& line);
    void appendLogText(const QString& text);
    // Brings the end of the log into view.
    void scrollLogToEnd();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmImport(QWidget* parent);
    void createControls();
    void collect(const QString& item, Platform platform, QSet<QString>& foldersOnTheWay);
    void importOne(const QString& file, Platform platform);
    // Starts reading the covers of the books that come next, as many as the reading ahead holds
    // besides the book in progress; each book is asked for once.
    void readCoversAhead(Platform platform);
    void logUndecodableNames();
    // The end of a run with failures: the log stays on screen until the user closes the window.
    void showFailuresUntilClosed();
    // Moves the overall bar and its caption on by one book.
    void countOneDone();
    void setOverallCaption();
    void paintNow();

    // One frame of a 60 Hz screen.
    static constexpr int kFrameMs = 16;

    bool m_importing = false;
    // Whether a file of this run could not be imported.
    bool m_failed = false;
    // How many books at the end of FilesToImport have had their covers asked for ahead.
    qsizetype m_askedAhead = 0;
    // Books the walk found under names Qt cannot hold, escaped; they cannot be imported.
    QStringList m_undecodable;
    // Stops the outside tools of the book in progress from a Cancel to the end of the import.
    std::optional<WorkStops::FolderStop> m_stopBook;
    // The wait of showFailuresUntilClosed, while it runs; null once it has ended, however it ended.
    QPointer<QEventLoop> m_heldOpen;
    QElapsedTimer m_sincePaint;
};
