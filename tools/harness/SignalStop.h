#pragma once

#include "catalogue/WorkStops.h"

#include <QByteArrayView>
#include <QSocketNotifier>
#include <QString>

#include <optional>

// Every signal that would end bookx and can be caught, as bookx's quit: a closed terminal (SIGHUP),
// SIGINT, SIGTERM, SIGQUIT, SIGPIPE, a timer's or a limit's, the user's own and the real-time ones
// (SignalStop.cpp lists them). A signal that bookx's start left ignored (SIGHUP under nohup) stays
// ignored, SIGPIPE apart: a closed pipe ends bookx all the same. The work under way stops as the
// program's quit stops it (the outside tools and the copy of the book stopped, and the unpacking
// behind a reader's first page, even one that starts after the signal), so that the waits on it
// end; what the quit does not stop either (the own ZIP library unpacking a whole book) runs to its
// end. Then the workers are waited for, and main lets its scratch data folder go and ends with the
// status of a run ended by the signal (128 and its number). The signal's own ending would leave that
// folder, with the book's copy and its pages, in the temporary folder.
//
// The faults that the program's own code raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT) end it as they always do: a handler that notes one and returns would run the faulting
// step again, for ever.
//
// A signal's handler may do next to nothing safely: it notes the signal and writes a byte into a
// pipe. The event loop, which runs in every wait of a load, reads it and stops the work; the
// printing (write) waits on it beside its own output.
class SignalStop
{
public:
    // Catches the signals from now on, for the rest of the run: made once, after the application
    // object and before anything that a signal must not leave behind.
    SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // The signal caught; 0 while none is.
    static int caught();
    // Writes the bytes whole to the file descriptor (standard output or error), or stops once a
    // signal is caught, a closed pipe's SIGPIPE among them. While nothing reads, it waits for room
    // or a signal, never inside a write, which a signal's handler would only resume. Why the bytes
    // could not be written, in the system's words; empty when they were, or when a signal stopped
    // them (caught() says which).
    static QString write(int file, QByteArrayView bytes);
    // Once a signal is caught: stops the work (again, for any begun since) and returns, once the
    // workers have ended, the status to exit with.
    int endTheWork();

private:
    void stopTheWork();

    QSocketNotifier m_notifier;
    std::optional<WorkStops::Stop> m_stop;
};
