#pragma once

#include "PosixFileServices.h"

#include <functional>
#include <string>
#include <vector>

// The real file services with faults that can be switched on, and a log of the steps of every copy.
class FaultyFileServices : public PosixFileServices {
public:
    // Writes half of a file's content, then fails as a full disk would.
    bool failWrites = false;
    bool failFlushes = false;
    // Runs in place of a flush, e.g. to stop the process as a crash would.
    std::function<void()> onFlush;
    // "stage PATH", "flush", "publish PATH", paths relative to `logBase`.
    std::vector<std::string> log;
    std::string logBase;

    StagedCopy stageCopy(const std::string& sourcePath, const std::string& targetPath) override;
    void flushFileSystemOf(const std::string& folder) override;
    void publish(const StagedCopy& copy) override;

protected:
    void copyContent(int sourceFd, int targetFd, std::uint64_t size) override;

private:
    std::string relative(const std::string& path) const;
};
