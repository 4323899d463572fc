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
