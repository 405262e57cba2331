#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLockFile;

// The application object: start-up, the Open and Close handling of the run, and the Preferences
// command. Exactly one exists, reached through instance().
class App : public QObject
{
    Q_OBJECT
public:
    // The application object; made by startUp.
    static App* instance();

    // Registers the file types, makes the application object and the menu bar, binds the
    // Preferences command and creates the library window. Needs a QApplication.
    static void startUp();

    // Takes the data folder for this run first: a second Quarvel on the same data folder says so
    // and quits without touching it.
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems();
    bool _EditPreferences_Action();

    // Deletes a file, or a folder with everything in it; an empty path does nothing.
    void recursiveDelete(const QString& f);

    // Starts an import task over the books pending in the import window. Nothing calls it.
    void DoTheImport();

    // Ends the run once, however the quit was asked for: the other windows close (running their
    // own close handling), then Event_Close, then the event loop stops.
    void shutdown();

    ~App() override;

private:
    App();
    void bindMenuItems();
    // Locks the data folder for this run; false when another running Quarvel holds it. A lock left
    // by a run that ended without letting go (a crash, a kill) is taken over.
    bool lockDataFolder();
    void leaveToTheRunningOne();

    bool m_shutDown = false;
    std::unique_ptr<QLockFile> m_dataFolderLock;
};
