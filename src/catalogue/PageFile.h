#pragma once

#include "Platform.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <memory>

class theComic;

// The file of a book's page made ready to read: a page the book's unpacking has not reached yet
// waited for, a PDF page rendered (or its render under way waited for). Readers, printing, saving
// and the import ask here, and never need to know the book's format.
//
// Every wait on the window's thread runs timers and queued calls, so the book's record may be gone
// when it returns: only its fields are read, before the wait, and the file's name is taken by value.
class PageFile
{
public:
    // The most the window's thread waits for a page that an outside tool makes, holding the user's
    // input meanwhile; printing and saving hold it no longer for the whole of their work. A tool
    // that hangs keeps its worker to its own time limit, not the window.
    static constexpr std::chrono::milliseconds kPatience{3000};

    // Where a page's file stands when a wait for it ends.
    enum class State
    {
        There,
        Missing, // it will not come
        Coming,  // an outside tool is still making it
        // The outside tool making it did not end: stopped (the program quits, or the import of its
        // book is cancelled) or out of its time. It will not come, and the next page would hold on
        // that tool as long; asked for again, it is made again.
        CutShort,
        // The outside tool making it ended but left it cut short or empty, as on a full disk: it
        // will not come now, but made again once there is room, it may come whole.
        NotWhole
    };
    struct Wait
    {
        State state = State::Missing;
        // While the file is coming, ends once it is there (true) or never will be (false).
        QFuture<bool> arrival;
    };

    // What asking here needs of a book, for a worker that may outlast the book's record.
    static std::shared_ptr<theComic> readingCopy(const theComic& book);

    // Returns once the page's file is there or never will be; There, Missing, CutShort or NotWhole.
    static State await(const theComic& book, QString file, Platform platform = kBuildPlatform);
    // The same, but the window's thread waits no longer than kPatience for a page an outside tool
    // makes; one still being made then is Coming. Elsewhere it waits to the end.
    static Wait awaitBriefly(const theComic& book, QString file, Platform platform = kBuildPlatform);
    // Begins making the page's file for someone who waits for it, and returns at once: the future
    // ends once the file is there (true) or never will be (false). A page the book's unpacking
    // brings is not waited for here (the future has ended): its reader waits, as await does. So a
    // future still running says that an outside tool is making the page.
    static QFuture<bool> wanted(const theComic& book, QString file, Platform platform = kBuildPlatform);
    // The same, ahead of the page's showing, on workers of its own, the future ending with where
    // the file stands then: There, Missing, CutShort or NotWhole.
    static QFuture<State> ahead(const theComic& book, QString file, Platform platform = kBuildPlatform);
};
