/*
 * Asks trash-list for the content of a trash and turns its text into sorted paths. The command is
 * looked for first, so that nullopt means a missing tool and an empty list means that no line
 * matched.
 */
#include "tests/support/TrashList.h"
#include "tests/support/ShellCommand.h"

#include <algorithm>
#include <sstream>

std::optional<std::vector<std::string>> TrashListed(const std::string& dataHome, const std::string& below,
                                                    std::optional<uid_t> asUser)
{
    if (RunCommand("command -v trash-list").status != 0) {
        return std::nullopt;
    }
    // Each line: "YYYY-MM-DD HH:MM:SS PATH". Its own warnings name no date.
    const std::string user = asUser ? "setpriv --reuid=" + std::to_string(*asUser) +
                                          " --regid=" + std::to_string(*asUser) + " --clear-groups "
                                    : "";
    // The variable is set ahead of setpriv, which passes its environment on to trash-list.
    std::istringstream lines(RunCommand("XDG_DATA_HOME='" + dataHome + "' " + user + "trash-list 2>/dev/null").output);
    // Date 10, space 1, time 8, space 1: the path starts at index 20.
    constexpr std::size_t PathStart = 20;
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > PathStart && line.compare(PathStart, below.size(), below) == 0) {
            paths.push_back(line.substr(PathStart));
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
