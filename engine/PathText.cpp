/*
 * Cuts, joins and compares paths purely as text, without asking the file system. LexicallyNormal
 * gives the form that IsBelow relies on, where only a root ends with a separator.
 */
#include "engine/PathText.h"

#include <algorithm>
#include <vector>

std::string StrTail(std::string_view Text, std::size_t From)
{
    if (Text.size() < From) {
        return {};
    }
    // From 2 of "abc" gives "bc"; 0 counts as 1, since 0 - 1 would wrap round and make substr
    // throw.
    return std::string(Text.substr(From == 0 ? 0 : From - 1));
}

std::string_view FolderPart(std::string_view path, char separator)
{
    // Without a separator rfind gives npos, and npos + 1 wraps to 0: the folder part is empty and
    // NamePart returns the whole path.
    return path.substr(0, path.rfind(separator) + 1);
}

std::string_view NamePart(std::string_view path, char separator)
{
    return path.substr(path.rfind(separator) + 1);
}

std::string WithTrailingSeparator(std::string path, char separator)
{
    if (path.empty() || path.back() != separator) {
        path.push_back(separator);
    }
    return path;
}

std::string LexicallyNormal(std::string_view path, char separator)
{
    // The root: the leading separators ("/", or the "\\" of a share), else a drive and its separator.
    std::size_t rootEnd = std::min(path.find_first_not_of(separator), path.size());
    if (rootEnd == 0) {
        const std::size_t drive = path.find(separator);
        // In "C:\a\..\b" the first '\' is at 2, after a ':', so the root is the 3 characters
        // "C:\"; "a" is then pushed and popped, which leaves "C:\b".
        rootEnd = drive != std::string_view::npos && drive > 0 && path[drive - 1] == ':' ? drive + 1 : 0;
    }
    std::vector<std::string_view> names;
    for (std::size_t begin = rootEnd; begin < path.size();) {
        const std::size_t end = std::min(path.find(separator, begin), path.size());
        const std::string_view name = path.substr(begin, end - begin);
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        begin = end + 1;
    }
    std::string normal(path.substr(0, rootEnd));
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) {
            normal.push_back(separator);
        }
        normal.append(names[index]);
    }
    return normal;
}

bool IsBelow(std::string_view path, std::string_view folder, char separator)
{
    // Only a top keeps its separator at its end: "/", or a drive's as "C:\" on Windows.
    const bool endsWithSeparator = !folder.empty() && folder.back() == separator;
    // The size test comes first so that path[folder.size()] exists; it also means that a folder is
    // not below itself.
    return path.size() > folder.size() && path.starts_with(folder) &&
           (endsWithSeparator || path[folder.size()] == separator);
}
