#include "SignalStop.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/PdfPageRender.h"
#include "catalogue/WorkFolder.h"

#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {
// What the handler touches: set before any code runs and never destroyed, so a signal may come at
// any moment, the exit included. The pipe stays open for the whole run for the same reason.
constinit std::atomic<int> signalCaught{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal's handler may touch only a lock-free atomic");
constinit int pipeEnds[2] = {-1, -1};

void noteSignal(int signal)
{
    int expected = 0;
    signalCaught.compare_exchange_strong(expected, signal);
    const char byte = 0;
    // A full pipe holds a wake already: the byte is not needed.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

// The pipe's read end, made with the handlers in place.
int catchSignals()
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("bookx: no pipe for the signals");
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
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
    WorkFolder::waitForWorkers();
    PdfPageRender::waitForRenders();
    BackgroundWork::pool().waitForDone();
    return 128 + caught();
}

void SignalStop::stopTheWork()
{
    // The stop first: an unpacking that starts after it is stopped as it starts (startFilling).
    if (!m_stop)
        m_stop.emplace();
    WorkFolder::stopFilling();
}
