#pragma once

#include "Platform.h"
#include "catalogue/WorkStops.h"

#include <QFuture>
#include <QString>

#include <functional>

// The pages of a PDF book are rendered by GhostScript into their page files the first time they
// are asked for: a page file "7.jpg" holds page 7. One render of a page file runs at a time, on a
// worker, and everyone who asks for the page meanwhile (another reader of the book, printing, a
// decode ahead, the same reader again from a timer) gets that render and reads its file.
//
// A page someone waits for and a page rendered ahead of its showing render on workers of their
// own: however many processors there are, no render ahead keeps a worker from a render, an unpack
// or a load that someone waits for. A page asked for while its render ahead waits for a worker
// takes that render over to the workers of the pages waited for, or, on a worker, runs it in place.
//
// A run that does not end cleanly (stopped, failed, or writing nothing), or that leaves a page file
// that is not whole (a full disk cuts it short), leaves no page file: the next ask renders the page
// again. The quit stops the GhostScript runs under way (WorkStops::Stop)
// and waits for the renders to end (waitForRenders) before the page files' folder goes.
class PdfPageRender
{
public:
    // Whom a render is for.
    enum class Purpose
    {
        Wanted, // someone waits for the page
        Ahead   // the page is made ready before it is shown
    };
    // How a render ended.
    enum class Outcome
    {
        Rendered, // the page file is there
        // No page file: GhostScript failed or wrote nothing, could not start, crashed, or was
        // killed for writing past its bound.
        NotRendered,
        // No page file: GhostScript exited 0 but left the file cut short or empty, as it does on a
        // full disk. Rendered again once there is room, the page may come whole.
        NotWhole,
        // GhostScript did not end: stopped (the program quits, or the import of its book is
        // cancelled) or out of its time. The next page of the book would hold on it as long.
        CutShort
    };

    // The render of the page's file: begun when the file is not there and no render of it is under
    // way, else the render under way. Its result says how the render ended; it has ended already,
    // Rendered, when the file is there. Each call gets a future of its own, ended on the render's
    // worker: a continuation attached to it runs there, and, as a future holds only one, takes no
    // other asker's place.
    static QFuture<Outcome> start(const QString& bookFile, const QString& pageFile, Purpose purpose,
                                  Platform platform = kBuildPlatform);

    // Makes sure the page's file is there, rendering it from the book file when it is not, and
    // says how the render ended (Rendered when the file was there already). A caller on the
    // window's thread waits in a local event loop, as BackgroundWork waits: never blocked on a
    // render that a caller further up the same thread started, which could then never end.
    static Outcome ensure(const QString& bookFile, const QString& pageFile,
                          Platform platform = kBuildPlatform);

    // Returns once no render runs or waits for a worker. The quit calls it while a WorkStops::Stop
    // lives, so that the renders end at once.
    static void waitForRenders();

    // Tests hold the worker of each render before it runs GhostScript, to see the book while its
    // pages render. None by default; a worker still running runs the call it took (TestHook).
    static void setBeforeEachRender(std::function<void()> hold);
};
