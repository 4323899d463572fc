/*
 * Reads the link through the error_code overload, so failure gives an empty path, not an
 * exception.
 */
#include "platform/linux/KernelPath.h"

#include <filesystem>
#include <system_error>

std::string KernelPathOf(int fd)
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
}
