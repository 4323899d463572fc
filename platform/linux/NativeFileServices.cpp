/*
 * Hands callers the Linux implementation behind the common file services interface.
 */
#include "platform/NativeFileServices.h"
#include "platform/linux/LinuxFileServices.h"

std::unique_ptr<FileServices> NativeFileServices(bool keepReplacedVersions)
{
    return std::make_unique<LinuxFileServices>(keepReplacedVersions);
}
