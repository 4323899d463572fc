#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

// What a look-up of one path found, following symbolic links.
struct FileInfo {
    enum class Kind { Absent, RegularFile, Folder, Other };
    Kind kind = Kind::Absent;
    timespec lastWrite{};
};

// A copy written in full to its hidden temporary beside the target, not yet visible under the target's name.
struct StagedCopy {
    std::string temporaryPath;
    std::string targetPath;
    std::uint64_t size = 0;
    dev_t device = 0; // the file system it was written to
};

// The file operations a pass needs. Failures are thrown as std::system_error carrying errno.
class FileServices {
public:
    virtual ~FileServices() = default;

    // Kind::Absent also when the path cannot be looked up.
    virtual FileInfo lookUp(const std::string& path) = 0;
    // A trailing separator is accepted.
    virtual bool folderExists(const std::string& path) = 0;
    // Creates one folder; succeeds when a folder already stands there.
    virtual void createFolder(const std::string& path) = 0;

    // Writes the source's content, permission bits and last-write time into a temporary beside the target.
    // On failure nothing is left behind and the target is untouched.
    virtual StagedCopy stageCopy(const std::string& sourcePath, const std::string& targetPath) = 0;
    // Makes everything written so far to the file system holding `folder` durable, names included.
    virtual void flushFileSystemOf(const std::string& folder) = 0;
    // Puts the staged copy in place of the target in one step.
    virtual void publish(const StagedCopy& copy) = 0;
    // Removes a staged copy that will not be published.
    virtual void discard(const StagedCopy& copy) noexcept = 0;
};
