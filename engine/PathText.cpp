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
    return path.substr(0, path.rfind('/') + 1);
}

std::string_view NamePart(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string WithTrailingSeparator(std::string path)
{
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    return path;
}
