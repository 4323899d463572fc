#include "FaultyFileServices.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

StagedCopy FaultyFileServices::stageCopy(const std::string& sourcePath, const std::string& targetPath)
{
    log.push_back("stage " + relative(targetPath));
    return PosixFileServices::stageCopy(sourcePath, targetPath);
}

void FaultyFileServices::flushFileSystemOf(const std::string& folder)
{
    log.push_back("flush");
    if (onFlush) {
        onFlush();
    }
    if (failFlushes) {
        throw std::system_error(EIO, std::generic_category(), "syncfs");
    }
    PosixFileServices::flushFileSystemOf(folder);
}

void FaultyFileServices::publish(const StagedCopy& copy)
{
    log.push_back("publish " + relative(copy.targetPath));
    PosixFileServices::publish(copy);
}

void FaultyFileServices::copyContent(int sourceFd, int targetFd, std::uint64_t size)
{
    if (!failWrites) {
        PosixFileServices::copyContent(sourceFd, targetFd, size);
        return;
    }
    std::vector<char> half(size / 2);
    if (read(sourceFd, half.data(), half.size()) < 0 || write(targetFd, half.data(), half.size()) < 0) {
        throw std::system_error(errno, std::generic_category(), "half copy");
    }
    throw std::system_error(ENOSPC, std::generic_category(), "write");
}

std::string FaultyFileServices::relative(const std::string& path) const
{
    return path.starts_with(logBase) ? path.substr(logBase.size()) : path;
}
