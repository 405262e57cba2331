#pragma once

#include "reader/PageFolderShare.h"
#include "reader/PageWork.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class theComic;

// Printing or saving once its dialog is answered: the work runs on a worker of its own, reading its
// pages through PageWork. The window's thread waits for it in WaitLoop, holding the user's input as
// for any work of the program's own, but no longer than PageFile::kPatience from the work's start,
// whatever the work does meanwhile (waiting for a page an outside tool makes, reading pages,
// printing sheets): the command then returns and the work goes on by itself, while a small window
// says what goes on; its Cancel or its close cancel the work. So the windows answer meanwhile: a
// reader closes (the work holds none), and the program quits, closing that window and stopping the
// outside tools, either of which cancels the work, then waiting for the workers (waitForWorkers).
// A page that comes is printed or saved; one that never comes writes nothing.
class PageJob : public QObject
{
public:
    // Reads the pages of the book given, which holds only what reading them needs.
    using Work = std::function<void(PageWork& pages, const theComic& book)>;
    // The window shown while the work goes on by itself. Its text stays as the work waits for a
    // page and as it prints or writes, so it must hold for both.
    struct Waiting
    {
        QString title;
        QString text;
    };

    // Runs the work on the book's pages; `ended` runs on the window's thread once it has ended,
    // before this returns or later, when the work went on by itself. Work that goes on by itself
    // holds a share of the book's page folder until it has ended, so the pages it waits for stay
    // when their reader closes.
    static void run(const theComic& book, Work work, const Waiting& waiting,
                    std::function<void()> ended = {});

    // Blocks until no work runs: the quit, once the outside tools are stopped, and tests.
    static void waitForWorkers();

    // Tests end the patience themselves, with a gate instead of the clock, so that the machine's
    // speed never decides whether the work goes on by itself: while a hold is set, every command
    // waits until its work has ended or the hold, run on a thread of its own, has returned. None, the
    // default, leaves PageFile::kPatience from the work's start (TestHook).
    static void setPatienceHold(std::function<void()> hold);

private:
    PageJob(const QFuture<void>& done, std::shared_ptr<PageWork> pages, int rowId, const Waiting& waiting,
            std::function<void()> ended);
    void finish();

    const int m_rowId;
    PageFolderShare m_folder;
    std::function<void()> m_ended;
    QPointer<QProgressDialog> m_window;
    QFutureWatcher<void> m_done;
};
