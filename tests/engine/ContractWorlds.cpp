/*
 * Gives the contract tests their means of changing files without going through the implementation
 * under test, on a real temporary tree or on one in memory. Paths are relative to the world's
 * tree, and a system call that fails throws, so a test does not go on with files it failed to
 * prepare.
 */
#include "tests/engine/ContractWorlds.h"
#include "platform/StagingName.h"
#include "tests/support/EndedProcess.h"

#ifdef _WIN32
#include "platform/windows/WidePath.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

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

#ifdef _WIN32
void RealWorld::hide(const std::string& relative) const
{
    const std::wstring path = LongPath(tree.path(relative));
    // Added to the attributes the file already has, which would otherwise be replaced.
    if (!SetFileAttributesW(path.c_str(), GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_HIDDEN)) {
        throw std::runtime_error("SetFileAttributesW failed on " + relative);
    }
}

void RealWorld::addOther(const std::string& relative) const
{
    // Tests look at makesOthers first, which is false here.
    throw std::logic_error("no FIFO on Windows: " + relative);
}
#else
void RealWorld::hide(const std::string& /*relative*/) const
{
}

void RealWorld::addOther(const std::string& relative) const
{
    if (mkfifo(tree.path(relative).c_str(), 0644) != 0) {
        throw std::runtime_error("mkfifo failed on " + relative);
    }
}
#endif

std::string RealWorld::leftoverName()
{
    return StagingName::make(StagingName::thisHost(), EndedProcessId(), 1, 1);
}

std::unique_ptr<FileServices> MemoryWorld::anotherRun()
{
    // Works on the same tree, so it sees the files that services() wrote.
    return std::make_unique<MemoryFileServices>(tree);
}
