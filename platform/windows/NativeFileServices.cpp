/*
 * Supplies the Windows implementation behind the common interface, owned by the caller.
 */
#include "platform/NativeFileServices.h"
#include "platform/windows/WindowsFileServices.h"

std::unique_ptr<FileServices> NativeFileServices(bool keepReplacedVersions)
{
    return std::make_unique<WindowsFileServices>(keepReplacedVersions);
}
