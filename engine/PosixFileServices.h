#pragma once

#include "FileServices.h"

#include <sys/stat.h>

#include <cstdint>

// The file services of a POSIX system.
class PosixFileServices : public FileServices {
public:
    // Whether a replaced target's old version is first kept in the trash (the default) or replaced outright.
    explicit PosixFileServices(bool keepReplacedVersions = true)
        : keepReplacedVersions(keepReplacedVersions)
    {
    }

    FileInfo lookUp(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    void createFolder(const std::string& path) override;
    StagedCopy stageCopy(const std::string& sourcePath, const std::string& targetPath) override;
    void flushFileSystemOf(const std::string& folder) override;
    void publish(const StagedCopy& copy) override;
    void discard(const StagedCopy& copy) noexcept override;

protected:
    // Writes the whole content of one open file, `size` bytes long when it was looked at, into another.
    virtual void copyContent(int sourceFd, int targetFd, std::uint64_t size);

private:
    bool keepReplacedVersions;

    dev_t writeStagedCopy(int sourceFd, const struct stat& status, const std::string& temporaryPath);
};
