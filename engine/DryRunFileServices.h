#pragma once

#include "PosixFileServices.h"

#include <set>

// Reads the real file system and changes nothing on it; folders it was asked to create count as
// existing from then on, so a dry run reports each of them once, as a real run would.
class DryRunFileServices : public PosixFileServices {
public:
    bool folderExists(const std::string& path) override;
    void createFolder(const std::string& path) override;
    StagedCopy stageCopy(const std::string& sourcePath, const std::string& targetPath) override;
    void flushFileSystemOf(const std::string& folder) override;
    void publish(const StagedCopy& copy) override;
    void discard(const StagedCopy& copy) noexcept override;

private:
    std::set<std::string, std::less<>> createdFolders;
};
