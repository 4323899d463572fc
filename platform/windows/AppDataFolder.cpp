/*
 * Builds a path below the local application data folder, without creating anything below it.
 */
#include "platform/windows/AppDataFolder.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

std::string AppDataFolder(const std::string& below)
{
    PWSTR folder = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path = Utf8(folder) + "\\Dossaro\\" + below;
    }
    // Freed after a failure too, as the shell asks; null is allowed.
    CoTaskMemFree(folder);
    return path;
}
