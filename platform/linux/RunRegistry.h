#pragma once

#include "platform/RunEntry.h"

#include "platform/linux/ProcessFacts.h"
#include "platform/posix/FileDescriptor.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// The runs of this machine, of every user, seen by each other. Each folder a run holds is registered in a
// folder every user can write, for as long as the run holds it, so that no run writes into a folder that
// contains, or lies inside, one another run uses. Any user can write anything there, so a registration
// counts only once the system confirms what it says: the folder its path names is the one it claims, its
// process could use that folder, still lives and still holds the registration's lock.
class RunRegistry {
public:
    // One held folder's registration, removed when dropped.
    class Registration {
    public:
        Registration() = default;
        Registration(std::shared_ptr<const FileDescriptor> registry, std::string name, FileDescriptor file);
        Registration(Registration&&) = default;
        Registration& operator=(Registration&&) = delete;
        ~Registration();

    private:
        std::shared_ptr<const FileDescriptor> registry;
        std::string name;
        FileDescriptor file;
    };

    RunRegistry();

    // Registers the open folder `folderFd`, written into or only read, then reads the other runs'
    // registrations: nullopt, with nothing left registered, when one of them meets it. Throws
    // std::system_error, with nothing registered, when the registration cannot be made: a run others
    // cannot see must not start.
    std::optional<Registration> enter(int folderFd, bool writes);

    // Where registrations are kept; empty when no folder fits.
    const std::string& location() const { return path; }

private:
    static std::vector<FileId> identityChain(int folderFd);
    static RunEntry entryOf(int folderFd, bool writes);
    Registration publish(const RunEntry& entry);
    bool meetsAnotherRun(const RunEntry& entry) const;
    std::optional<RunEntry> entryIn(const char* name, struct stat& file) const;
    static bool counts(const RunEntry& ours, const RunEntry& other, const struct stat& file);
    static bool readsInto(const RunEntry& ours, const RunEntry& other, const Credentials& reader);

    std::shared_ptr<const FileDescriptor> folder;
    std::string path;
    // Why no folder fits, when none does.
    std::error_code unusable;
    // The names of this registry's registrations begin so: they are one run's and never stand in each
    // other's way (a target inside the source is held too).
    std::string ownPrefix;
    std::atomic<unsigned long long> entered = 0;
};
