#include "engine/ChosenFolder.h"

ChosenFolder OpenChosenFolder(FileServices& files, const std::string& path)
{
    ChosenFolder chosen{.path = path};
    try {
        chosen.folder = files.openFolder(path);
    } catch (const LinkNotFollowed&) {
        throw;
    } catch (const std::system_error& error) {
        chosen.openFailure = error;
    }
    return chosen;
}

bool IsMissing(const ChosenFolder& chosen)
{
    return chosen.openFailure ? chosen.openFailure->code() == std::errc::not_a_directory : !chosen.folder;
}
