#pragma once

#include "FileServices.h"

// The file services of a POSIX system.
class PosixFileServices : public FileServices {
public:
    FileInfo lookUp(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    void createFolder(const std::string& path) override;
    StagedCopy stageCopy(const std::string& sourcePath, const std::string& targetPath) override;
    void publish(const StagedCopy& copy) override;
    void discard(const StagedCopy& copy) noexcept override;
};
