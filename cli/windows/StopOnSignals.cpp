#include "cli/StopOnSignals.h"
#include "engine/SyncEngine.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

// The handler runs on a thread of its own that Windows starts for each event.
std::atomic<SyncEngine*> engineToStop{nullptr};
std::atomic<int> firstSignal{0};

// A Ctrl+C ignored from the start (a process group of its own, "start /b") never reaches the handler.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        signal = SIGBREAK;
        break;
    default:
        // Closing the console or logging off: Windows ends the program whatever the handler does.
        return FALSE;
    }
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, signal)) {
        TerminateProcess(GetCurrentProcess(), 128 + signal);
    }
    if (SyncEngine* engine = engineToStop.load()) {
        engine->requestStop();
    }
    return TRUE;
}

} // namespace

StopOnSignals::StopOnSignals(SyncEngine& engine)
{
    firstSignal.store(0);
    engineToStop.store(&engine);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopOnSignals::~StopOnSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    engineToStop.store(nullptr);
}

int StopOnSignals::received() const
{
    return firstSignal.load();
}
