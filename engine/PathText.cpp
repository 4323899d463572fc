#include "engine/PathText.h"

std::string StrTail(std::string_view Text, std::size_t From)
{
    if (Text.size() < From) {
        return {};
    }
    return std::string(Text.substr(From == 0 ? 0 : From - 1));
}

std::string_view FolderPart(std::string_view path)
{
    return path.substr(0, path.rfind(PathSeparator) + 1);
}

std::string_view NamePart(std::string_view path)
{
    return path.substr(path.rfind(PathSeparator) + 1);
}

std::string WithTrailingSeparator(std::string path)
{
    if (path.empty() || path.back() != PathSeparator) {
        path.push_back(PathSeparator);
    }
    return path;
}
