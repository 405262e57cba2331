#include "SignalStop.h"

#include "catalogue/CatalogueQuit.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {
// The signals that end a program by their default action and come to it from outside (a closed
// terminal, a kill, a closed pipe, a timer, a limit): each ends bookx as the quit ends the program.
// The real-time ones, from SIGRTMIN (the first the C library leaves free) to SIGRTMAX, are caught as
// well; their numbers are known only at run time. Left out are the faults that the program's own
// code raises (SignalStop.h says why), and SIGKILL and SIGSTOP, which cannot be caught.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,  SIGUSR2,
                                  SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};

// Every signal caught: the table and the real-time ones.
sigset_t endingSignals()
{
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signal : kEndingSignals)
        sigaddset(&caught, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&caught, signal);
    return caught;
}

// What the handler touches: set before any code runs and never destroyed, so a signal may come at
// any moment, the exit included. The pipe stays open for the whole run for the same reason.
constinit std::atomic<int> signalCaught{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal's handler may touch only a lock-free atomic");
constinit int pipeEnds[2] = {-1, -1};

void noteSignal(int signal)
{
    // The code the signal came into may be about to read errno.
    const int keptErrno = errno;
    int expected = 0;
    signalCaught.compare_exchange_strong(expected, signal);
    const char byte = 0;
    // A full pipe holds a wake already: the byte is not needed.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = keptErrno;
}

// Whether whoever started bookx chose that the signal should not end it (nohup for SIGHUP): such a
// signal stays ignored. SIGPIPE is caught all the same, as a write to a closed pipe ends bookx
// whatever its start left: ignored, it would only fail the write.
bool ignoredAtStart(int signal)
{
    struct sigaction atStart = {};
    return signal != SIGPIPE && ::sigaction(signal, nullptr, &atStart) == 0 && atStart.sa_handler == SIG_IGN;
}

// The pipe's read end, made with the handlers in place.
int catchSignals()
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("bookx: no pipe for the signals");
    const sigset_t caught = endingSignals();
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    action.sa_mask = caught;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (sigismember(&caught, signal) == 1 && !ignoredAtStart(signal))
            ::sigaction(signal, &action, nullptr);
    }
    // A mask is inherited: one that holds a signal back would keep it from ever ending bookx. The
    // threads started later take this one's.
    ::pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
    return pipeEnds[0];
}
} // namespace

SignalStop::SignalStop() : m_notifier(catchSignals(), QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        stopTheWork();
    });
}

int SignalStop::caught()
{
    return signalCaught;
}

int SignalStop::endTheWork()
{
    stopTheWork();
    CatalogueQuit::waitForWorkers();
    return 128 + caught();
}

QString SignalStop::write(int file, QByteArrayView bytes)
{
    while (!bytes.isEmpty() && !caught()) {
        pollfd waits[] = {{file, POLLOUT, 0}, {pipeEnds[0], POLLIN, 0}};
        if (::poll(waits, std::size(waits), -1) < 0) {
            if (errno == EINTR)
                continue;
            return qt_error_string(errno);
        }
        if (waits[0].revents == 0)
            continue;
        // No more than a pipe with room takes at once: a longer write could wait inside for the
        // reader, and go on waiting after a signal's handler.
        const ssize_t written = ::write(file, bytes.data(), std::min<qsizetype>(bytes.size(), PIPE_BUF));
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return caught() ? QString() : qt_error_string(errno);
        bytes = bytes.sliced(std::max<ssize_t>(written, 0));
    }
    return {};
}

void SignalStop::stopTheWork()
{
    CatalogueQuit::stopTheWork(m_stop);
}
