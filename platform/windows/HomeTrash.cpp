#include "platform/HomeTrash.h"

// The Recycle Bin is a shell folder, not a folder of files: the desktop's own address opens it.
std::string HomeTrashFiles()
{
    return {};
}

std::string DesktopTrashAddress()
{
    return "shell:RecycleBinFolder";
}
