#pragma once

#include "engine/FileIdentity.h"
#include "platform/RunEntry.h"
#include "platform/windows/FileHandle.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The runs of this machine, of every user, seen by each other, as RunRegistry does it on POSIX: each folder a
// run holds is registered, for as long as the run holds it, in a folder every user's runs share
// (%ProgramData%\Dossaro\runs), so that no run writes into a folder that contains, or lies inside, one
// another run uses. A registration is a file the run keeps locked (LockFileEx) while it lives: one whose
// lock can be taken is a dead run's. It names its path and process as on POSIX, but here the lock alone
// tells whether it counts.
class WindowsRunRegistry {
public:
    // One held folder's registration, removed when dropped.
    class Registration {
    public:
        Registration() = default;
        explicit Registration(FileHandle file);

    private:
        FileHandle file;
    };

    WindowsRunRegistry();

    // Registers the open folder `folder`, written into or only read, then reads the other runs'
    // registrations: nullopt, with nothing left registered, when one of them meets it. Throws
    // std::system_error, with nothing registered, when the registration cannot be made: a run others
    // cannot see must not start.
    std::optional<Registration> enter(void* folder, bool writes);

private:
    static RunEntry entryOf(void* folder, bool writes);
    Registration publish(const RunEntry& entry);
    bool meetsAnotherRun(const RunEntry& entry) const;
    std::optional<RunEntry> liveEntry(const std::wstring& name) const;

    std::wstring path;
    // The names of this registry's registrations begin so: they are one run's and never stand in each
    // other's way.
    std::wstring ownPrefix;
    std::atomic<unsigned long long> entered = 0;
};
