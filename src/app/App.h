#pragma once

#include "catalogue/ToolRunner.h"
#include "catalogue/WorkStops.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DataFolderLock;

// The application object: start-up, the Open and Close handling of the run, and the Preferences
// command. Exactly one exists, reached through instance().
class App : public QObject
{
    Q_OBJECT
public:
    // The application object; made by startUp.
    static App* instance();

    // Registers the file types, makes the application object and the menu bar, binds the
    // Preferences command and creates the library window. Needs a QApplication, made once the run
    // has taken the identity its data folder's way gives it (DataFolderUser).
    static void startUp();

    // Takes the data folder for this run first: a second Quarvel on the same data folder says so
    // and quits without touching it, as does a start that finds the lock file's place taken by
    // something it may not delete or a lock file it cannot open. A run that holds the lock starts by
    // emptying Temp and removing the covers that a run killed while writing them left unfinished. A
    // run in a data folder that cannot hold the lock goes on without it, and never empties Temp, at
    // its start or its quit, nor removes an unfinished cover, which another run may be writing;
    // when the data folder may not be written, it opens the library read-only.
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems();
    bool _EditPreferences_Action();

    // Deletes a file, or a folder with everything in it; an empty path does nothing.
    void recursiveDelete(const QString& f);

    // Starts an import task over the books pending in the import window. Nothing calls it.
    void DoTheImport();

    // Ends the run once, however the quit was asked for: the other windows close (running their
    // own close handling), then Event_Close, then the event loop stops. The quit is acted on also
    // while the window's thread waits for an outside tool, which it stops: the work that waited
    // comes back to find the program quitting, and opens no window.
    void shutdown();
    // Whether the run is ending.
    bool quitting() const { return m_shutDown; }

    ~App() override;

private:
    App();
    void bindMenuItems();
    // Locks the data folder for this run. False, once the user is told why and the run is ending,
    // when another running Quarvel holds it, something that is no lock file stands in the lock
    // file's place or the lock file cannot be opened. A lock no running Quarvel holds (a crash, a
    // kill) is taken over.
    bool lockDataFolder();
    // Whether this run sought the data folder's lock and has not got it: another run may then be
    // reading from Temp, so this one leaves it as it is.
    bool runsWithoutTheLock() const;
    void leaveUntouched(const QString& message);
    // Tells the waits for outside tools what the user's quit is: the Quit command's keys over any
    // window while no modal window is up, as they act outside a wait, and the library window's close.
    void letTheQuitThrough();
    // The event loop has ended: a run not shut down yet is shut down now. A quit acted on inside a
    // wait let the work it cut short end on the way back to the loop; whatever that left in Temp
    // goes now.
    void loopEnded();
    // Stops the work under way (the books still unpacking, then the outside tools) and waits for every
    // worker that may still touch Temp or what the exit destroys.
    void waitForWorkers();
    void emptyTemp();

    bool m_shutDown = false;
    // Once the quit has begun no outside tool starts again, not even for the work it cut short.
    std::optional<WorkStops::Stop> m_toolsStopped;
    std::unique_ptr<DataFolderLock> m_dataFolderLock;
};
