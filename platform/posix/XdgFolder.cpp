/*
 * Resolves a base folder from the environment, then from HOME, then from the user database, taking
 * the first absolute path.
 */
#include "platform/posix/XdgFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Null, empty and relative values all give an empty string, which the caller takes as unset.
std::string absolutePathOrEmpty(const char* path)
{
    return path != nullptr && path[0] == '/' ? std::string(path) : std::string();
}

} // namespace

std::string XdgFolder(const char* variable, const char* belowHome)
{
    if (std::string folder = absolutePathOrEmpty(std::getenv(variable)); !folder.empty()) {
        return folder;
    }
    std::string home = absolutePathOrEmpty(std::getenv("HOME"));
    if (home.empty()) {
        // The user whose files the program makes.
        const passwd* user = getpwuid(geteuid());
        home = absolutePathOrEmpty(user != nullptr ? user->pw_dir : nullptr);
    }
    return home.empty() ? home : home + "/" + belowHome;
}
