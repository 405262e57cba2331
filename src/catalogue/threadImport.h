#pragma once

#include "Platform.h"

#include <QObject>

// An import of the books pending in the import window, started as a task of its own: it imports
// them last first as the window's own loop does, but knows no Cancel and leaves the window open.
// Only App::DoTheImport starts one, and nothing calls that.
//
// It runs on the user-interface thread, where every window lives: Start queues the run for the
// event loop and returns, and each of the run's yields lets the pending events through.
class threadImport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Queues Run; the object deletes itself once it has run.
    void Start(Platform platform = kBuildPlatform);
    void Run(Platform platform = kBuildPlatform);

private:
    static void yieldToNextThread();
};
