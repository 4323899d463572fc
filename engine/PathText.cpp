#include "engine/PathText.h"

std::string StrTail(std::string_view Text, std::size_t From)
{
    if (Text.size() < From) {
        return {};
    }
    return std::string(Text.substr(From == 0 ? 0 : From - 1));
}

std::string_view FolderPart(std::string_view path, char separator)
{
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
