#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class QEvent;

// The user's input during a wait for an outside tool, which the quit must reach: the tool may hang
// to its time limit, and only the quit stops it. The wait for the program's own work leaves the
// window system's input in the window system's queue until it is over (WaitLoop); this one takes it
// in, acts on a quit (the application says what is one) at once, and keeps the rest, in order, to
// give it back once no wait runs: what the user did meanwhile reaches the windows as it would have
// after any wait. Input that comes while older input still waits to be given back is kept behind
// it, so that nothing overtakes what came first. Window's thread only.
//
// Kept: the window system's keys, clicks, pointer moves, wheel turns, touches and closes, as they
// reach its windows, and the commands and text they make (shortcuts, an input method's text).
// Drops are answered at once by the window system, as in any wait, and are not kept.
class HeldInput : public QObject
{
public:
    // Whether an event asks the program to quit. None does until the application says so.
    using IsQuit = std::function<bool(const QObject* receiver, const QEvent* event)>;
    static void setIsQuit(IsQuit isQuit);

    // A wait that lets the quit through begins, or ends.
    static void waitBegins();
    static void waitEnds();
    // No wait of the window's thread runs any more: what was kept is given back from the event loop.
    static void waitsOver();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using QObject::QObject;
    static HeldInput& instance();
    bool holding() const;
    void keep(QObject* receiver, const QEvent* event);
    void giveBack();
    // Listens to the input while a wait lets the quit through or input is kept, and only then.
    void listenWhileNeeded();

    struct Kept
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::deque<Kept> m_kept;
    int m_waits = 0;
    int m_giving = 0; // kept events on their way to their receivers now
    bool m_listening = false;
    IsQuit m_isQuit;
};
