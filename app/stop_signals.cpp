/*
 * Keeps the first SIGINT or SIGTERM as a number in one process-wide atomic for the run to poll,
 * and makes a second one end the process.
 */
#include "app/stop_signals.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace al {
namespace {

// Only async-signal-safe calls here, on whichever thread the signal lands.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
extern "C" void onStopSignal(int signo) {
    // A previous value of 0 means this is the first signal: it is now recorded, and play goes on.
    if (gStopSignal.exchange(signo) == 0) return;
#if defined(__unix__)
    static const char kLine[] =
        "assemblyline: a second stop signal: ending at once; the trace may be cut\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
#endif
    // Runs no destructors or atexit handlers, which might wait on the stuck frame.
    std::_Exit(128 + signo);
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in; afterwards it could wipe a signal that had just come.
    gStopSignal = 0;
    oldInt_ = std::signal(SIGINT, onStopSignal);
    oldTerm_ = std::signal(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, oldInt_);
    std::signal(SIGTERM, oldTerm_);
}

bool StopSignals::requested() {
    return gStopSignal != 0;
}

int StopSignals::exitStatus() {
    // Read once, so the test and the sum see the same signal.
    const int signo = gStopSignal;
    return signo != 0 ? 128 + signo : 0;
}

}  // namespace al
