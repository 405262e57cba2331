#include "app/App.h"

#include "Logging.h"
#include "app/DataFolderLock.h"
#include "app/EasyPrefs.h"
#include "app/MenuBar1.h"
#include "app/frmAbout.h"
#include "app/frmFirstRun.h"
#include "app/frmPrefs.h"
#include "app/modPrefs.h"
#include "catalogue/CatalogueQuit.h"
#include "catalogue/Covers.h"
#include "catalogue/DataFolder.h"
#include "catalogue/GhostScript.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/modDB.h"
#include "catalogue/threadImport.h"
#include "controls/HeldInput.h"
#include "controls/Prompt.h"
#include "library/frmMain.h"
#include "reader/BookText.h"
#include "reader/FileTypePicture.h"
#include "reader/PageCache.h"
#include "reader/PageJob.h"
#include "reader/frmReader.h"
#include "reader/frmReaderText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace {
App*& theApp()
{
    static App* app = nullptr;
    return app;
}

// Shows a window and lets it paint at once, so the user sees it while the database opens.
void showNow(QWidget* window)
{
    window->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
// Whether a window may open on a book the library window loaded: once the program is quitting,
// the load the quit cut short opens nothing.
bool mayOpenReader()
{
    return !App::instance()->quitting();
}

// A new comic reader window on the book; creating it shows it.
void openComicReader(std::shared_ptr<theComic> comic)
{
    if (!mayOpenReader())
        return;
    auto* reader = new frmReader;
    reader->myComic = std::move(comic);
    reader->initme();
}

// A new text reader window on the book; it reads the book itself on its start timer.
void openTextReader(std::shared_ptr<theComic> book)
{
    if (!mayOpenReader())
        return;
    auto* reader = new frmReaderText;
    reader->myBook = std::move(book);
}

// How the run may use the library: one that holds no lock because its data folder may not be
// written only reads it, as other runs like it may be using it too and nothing keeps them apart.
modDB::LibraryAccess libraryAccess(const DataFolderLock& lock)
{
    return lock.state() == DataFolderLock::State::ReadOnly ? modDB::LibraryAccess::ReadOnly
                                                           : modDB::LibraryAccess::ReadWrite;
}
} // namespace

App* App::instance()
{
    return theApp();
}

App::App() = default;

App::~App()
{
    if (theApp() == this)
        theApp() = nullptr;
}

void App::startUp()
{
    FileTypePicture::_Initialize();
    theApp() = new App;
    theApp()->setParent(qApp);
    MenuBar1::instance();
    theApp()->bindMenuItems();
    frmMain* window = frmMain::instance();
    window->installMenuBar(MenuBar1::instance());
    frmMain::setReaderWindows({openComicReader, openTextReader});
    frmMain::setAboutWindow([] { frmAbout::instance()->show(); });
    connect(window, &frmMain::closing, theApp(), &App::shutdown);
    connect(qApp, &QCoreApplication::aboutToQuit, theApp(), &App::loopEnded);
    theApp()->letTheQuitThrough();
}

void App::letTheQuitThrough()
{
    const QPointer<QAction> quit = MenuBar1::instance()->item(QStringLiteral("FileQuit"));
    const QPointer<QWidget> library = frmMain::instance();
    HeldInput::setIsQuit([quit, library](const HeldInput::Input& input) {
        if (input.kind == UserInput::Kind::Close)
            return library && input.window == library->windowHandle();
        // The keys quit as they do outside a wait: over any of the program's windows, but not while
        // a modal window is up. Every modal window of the program is application-modal, so it
        // blocks the library window, whose bar holds the Quit item, and Qt keeps the key from it.
        return quit && quit->isEnabled() && quit->shortcuts().contains(QKeySequence(input.keys)) &&
               !QApplication::activeModalWidget();
    });
}

void App::bindMenuItems()
{
    MenuBar1* bar = MenuBar1::instance();
    connect(bar->item(QStringLiteral("EditPreferences")), &QAction::triggered, this,
            &App::_EditPreferences_Action);
    connect(bar->item(QStringLiteral("FileQuit")), &QAction::triggered, this, &App::shutdown);
    // The toolkit asks for the menus' state as each menu opens.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &App::Event_EnableMenuItems);
}

void App::Event_Open()
{
    const QString data = modDB::QuarvelFolder();
    if (!QFileInfo::exists(data))
        OwnerOnly::makeFolder(data); // one more try; a failure shows in the later steps
    if (!lockDataFolder())
        return;
    if (!runsWithoutTheLock()) {
        recursiveDelete(modDB::tempFolderPath());
        Covers::removeUnfinishedWrites();
    }
    modComicHandler::FindGhostScriptFileWindows();
    EasyPrefs::InitPrefFile(QStringLiteral("QuarvelPrefs"));
    showNow(frmMain::instance());
    modPrefs::ReadAllPrefs();
    modDB::InitDB(libraryAccess(*m_dataFolderLock));
    frmMain::instance()->RefreshCategoryListFromDB();
    frmMain::instance()->RefreshBookmarkListFromDB();
    if (modPrefs::prefFirstRun)
        frmFirstRun::instance()->show();
}

bool App::lockDataFolder()
{
    // A test may open several data folders in one process: the lock of the last one is let go.
    m_dataFolderLock.reset();
    const QString folder = modDB::QuarvelFolder();
    const QString lockFile = modDB::lockFilePath();
    m_dataFolderLock = std::make_unique<DataFolderLock>(lockFile);
    switch (m_dataFolderLock->state()) {
    case DataFolderLock::State::ReadOnly:
        qCWarning(lcApp) << "cannot lock the data folder" << folder << "-" << m_dataFolderLock->detail()
                         << "- the library is opened read-only";
        break;
    case DataFolderLock::State::Unavailable:
        // A data folder that cannot hold the lock cannot hold the library either; the later steps
        // say so as they always did. Temp is left alone all the same.
        qCWarning(lcApp) << "cannot lock the data folder" << folder << "-" << m_dataFolderLock->detail();
        break;
    case DataFolderLock::State::Taken:
        break;
    case DataFolderLock::State::Running:
        qCWarning(lcApp) << "the data folder" << folder << "is held by" << m_dataFolderLock->detail();
        leaveUntouched(QStringLiteral("Quarvel is already running with this library."));
        return false;
    case DataFolderLock::State::Blocked:
        leaveUntouched(QStringLiteral("Quarvel cannot open this library: %1 is in the way. Move it "
                                      "elsewhere and start Quarvel again.")
                           .arg(QDir::toNativeSeparators(lockFile)));
        return false;
    case DataFolderLock::State::Unopenable:
        leaveUntouched(QStringLiteral("Quarvel cannot open this library: %1 cannot be opened (%2). Make it "
                                      "readable, or move it elsewhere, and start Quarvel again.")
                           .arg(QDir::toNativeSeparators(lockFile), m_dataFolderLock->detail()));
        return false;
    }
    return true;
}

bool App::runsWithoutTheLock() const
{
    return m_dataFolderLock && m_dataFolderLock->state() != DataFolderLock::State::Taken;
}

// The Temp folder, the preferences and the library belong to the run that holds the data folder:
// this one ends without emptying, writing or opening any of them.
void App::leaveUntouched(const QString& message)
{
    m_shutDown = true;
    Prompt::show(message);
    QCoreApplication::exit(1);
}

void App::Event_Close()
{
    waitForWorkers();
    emptyTemp();
    modDB::closeLibrary();
    modPrefs::WriteAllPrefs();
}

void App::waitForWorkers()
{
    // The outside tools under way are stopped rather than waited for, and none starts again; the
    // books still unpacking behind a reader are stopped before any wait. None of these waits runs an
    // event loop: the windows closed by the quit would have their own handlers run inside it.
    CatalogueQuit::stopTheWork(m_toolsStopped);
    // Nothing a worker still touches may go before the workers have ended: neither Temp nor, once
    // the program returns, what the exit destroys.
    CatalogueQuit::waitForWorkers();
    PageCache::waitForWorkers();
    // A text book's read stops at its next slice once the quit has begun.
    BookText::waitForWorkers();
    // Printing and saving cancel themselves once the tools are stopped.
    PageJob::waitForWorkers();
}

void App::emptyTemp()
{
    const QString temp = modDB::tempFolderPath();
    if (!runsWithoutTheLock() && QFileInfo::exists(temp))
        recursiveDelete(temp);
}

void App::loopEnded()
{
    if (!m_shutDown) {
        shutdown();
        return;
    }
    // Only a run that closed its data folder tidies it again.
    if (!m_toolsStopped)
        return;
    waitForWorkers();
    emptyTemp();
}

void App::Event_EnableMenuItems()
{
    MenuBar1::instance()->item(QStringLiteral("EditPreferences"))->setEnabled(true);
}

bool App::_EditPreferences_Action()
{
    frmPrefs* prefs = frmPrefs::instance();
    prefs->show();
    prefs->raise();
    prefs->activateWindow();
    return true;
}

void App::recursiveDelete(const QString& f)
{
    // The start-up and the quit go on whatever is left; the log tells what was.
    if (!RecursiveDeleter().remove(f))
        qCWarning(lcApp) << "cannot delete all of" << f;
}

void App::DoTheImport()
{
    (new threadImport(this))->Start();
}

void App::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The user's input held by a wait the quit came in goes nowhere: it was made for a program that
    // is now ending, and a click on Read Book would start a load the quit refuses.
    HeldInput::dropAll();
    // The library window stays: the preferences are saved from its grid's look.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() != QLatin1String("frmMain"))
            window->close();
    }
    Event_Close();
    QCoreApplication::quit();
}
