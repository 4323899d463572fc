#include "tests/engine/ContractWorlds.h"
#include "platform/posix/StagingName.h"
#include "tests/support/EndedProcess.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

std::unique_ptr<FileServices> RealWorld::anotherRun() const
{
    return NativeFileServices(false);
}

void RealWorld::rename(const std::string& from, const std::string& to) const
{
    std::filesystem::rename(tree.path(from), tree.path(to));
}

void RealWorld::setReadOnly(const std::string& relative) const
{
    if (chmod(tree.path(relative).c_str(), 0444) != 0) {
        throw std::runtime_error("chmod failed on " + relative);
    }
}

void RealWorld::addOther(const std::string& relative) const
{
    if (mkfifo(tree.path(relative).c_str(), 0644) != 0) {
        throw std::runtime_error("mkfifo failed on " + relative);
    }
}

std::string RealWorld::leftoverName()
{
    return StagingName::make(StagingName::thisHost(), EndedProcessId(), 1, 1);
}

std::unique_ptr<FileServices> MemoryWorld::anotherRun()
{
    return std::make_unique<MemoryFileServices>(tree);
}
