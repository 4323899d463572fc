/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stop request to one engine. The constructor stores the
 * engine in an atomic before it installs the handler, and the destructor restores the earlier
 * actions before it clears that pointer, so the handler finds the engine for as long as it is
 * installed.
 */
#include "cli/StopOnSignals.h"
#include "engine/SyncEngine.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace {

// A signal handler may only touch lock-free atomics.
std::atomic<SyncEngine*> engineToStop{nullptr};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<SyncEngine*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr std::array<int, 3> stopSignals{SIGINT, SIGTERM, SIGHUP};
// Put back when the only StopOnSignals goes.
std::array<struct sigaction, stopSignals.size()> previous{};

extern "C" void onStopSignal(int signal)
{
    int none = 0;
    // Succeeds only while no signal is recorded. A second one, even of another kind, ends the
    // process with its own number: SIGTERM (15) gives 143.
    if (!firstSignal.compare_exchange_strong(none, signal)) {
        _exit(128 + signal);
    }
    if (SyncEngine* engine = engineToStop.load()) {
        engine->requestStop();
    }
}

} // namespace

StopOnSignals::StopOnSignals(SyncEngine& engine)
{
    firstSignal.store(0);
    engineToStop.store(&engine);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // Without SA_RESTART a signal would fail the write or copy it interrupts.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Blocking all three during the handler keeps one stop signal from interrupting the handling
    // of another.
    for (const int signal : stopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (std::size_t index = 0; index < stopSignals.size(); ++index) {
        sigaction(stopSignals[index], nullptr, &previous[index]);
        if (previous[index].sa_handler != SIG_IGN) {
            sigaction(stopSignals[index], &action, nullptr);
        }
    }
}

StopOnSignals::~StopOnSignals()
{
    for (std::size_t index = 0; index < stopSignals.size(); ++index) {
        sigaction(stopSignals[index], &previous[index], nullptr);
    }
    engineToStop.store(nullptr);
}

int StopOnSignals::received() const
{
    return firstSignal.load();
}
