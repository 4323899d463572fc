#include "DryRunFileServices.h"

#include <string_view>

namespace {

std::string_view withoutTrailingSeparator(std::string_view path)
{
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

} // namespace

bool DryRunFileServices::folderExists(const std::string& path)
{
    return createdFolders.contains(withoutTrailingSeparator(path)) || PosixFileServices::folderExists(path);
}

void DryRunFileServices::createFolder(const std::string& path)
{
    createdFolders.emplace(withoutTrailingSeparator(path));
}

StagedCopy DryRunFileServices::stageCopy(const std::string&, const std::string& targetPath)
{
    return {{}, targetPath};
}

void DryRunFileServices::flushFileSystemOf(const std::string&)
{
}

void DryRunFileServices::publish(const StagedCopy&)
{
}

void DryRunFileServices::discard(const StagedCopy&) noexcept
{
}
