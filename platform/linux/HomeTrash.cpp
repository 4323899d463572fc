/*
 * Locates the home trash as a folder path, empty when no data folder is found, and as a desktop
 * address.
 */
#include "platform/HomeTrash.h"
#include "platform/posix/XdgFolder.h"

std::string HomeTrashFiles()
{
    const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data + "/Trash/files";
}

std::string DesktopTrashAddress()
{
    return "trash:/";
}
