/*
 * Renames a folder and hands back failures as an error code, including system errors thrown while
 * converting the paths.
 */
#include "platform/FolderRename.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

std::error_code RenameFolder(const std::string& from, const std::string& to)
{
    try {
        // Without MOVEFILE_REPLACE_EXISTING a name that is taken fails with ERROR_ALREADY_EXISTS.
        if (!MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), 0)) {
            // A move to another volume ends here too.
            return std::make_error_code(ErrcOfWin32(GetLastError()));
        }
    } catch (const std::system_error& error) {
        return error.code();
    }
    return {};
}
