#pragma once

#include <QString>

// Why the program's long work is to stop: the quit, which stops all of it, or a cancel of the work
// in one folder (a book's work folder). The outside tools' runs, the copy of a book into its work
// folder, a book's load, the read of a text book and printing ask it as they go, and end.
class WorkStops
{
public:
    // While one lives, the runs under way are stopped (killed, with whatever they started) and no
    // run starts: the quit ends the outside tools rather than waiting for them to end by themselves,
    // so that the workers running them end too before the program goes.
    class Stop
    {
    public:
        Stop();
        ~Stop();
        Stop(const Stop&) = delete;
        Stop& operator=(const Stop&) = delete;
    };
    // Whether a Stop lives, for work to ask as it goes.
    static bool stopping();

    // While one lives, the runs under way in its folder (a book's work folder) are stopped as a Stop
    // stops them, and none starts there, while the program's other runs go on: the import's Cancel
    // ends so the tools of the book in progress, which alone works in that folder, rather than
    // waiting for a render that hangs to its time limit.
    class FolderStop
    {
    public:
        explicit FolderStop(const QString& folder);
        ~FolderStop();
        FolderStop(const FolderStop&) = delete;
        FolderStop& operator=(const FolderStop&) = delete;

    private:
        const QString m_folder;
    };
    // Whether a FolderStop lives for the folder, for work to ask as it goes.
    static bool stoppingIn(const QString& folder);

    // Why the work in a folder is to stop, if it is: the program quits (a Stop lives), or the work
    // there is cancelled (a FolderStop lives for the folder).
    enum class Stopping
    {
        No,
        Quit,
        Cancel
    };
    static Stopping stoppingFor(const QString& folder);
    // How a log line says why something stopped: "as the program quits", "as its work was cancelled".
    static QString why(Stopping stopping);
};
