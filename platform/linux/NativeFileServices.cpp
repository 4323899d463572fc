#include "platform/NativeFileServices.h"
#include "platform/linux/PosixFileServices.h"

std::unique_ptr<FileServices> NativeFileServices(bool keepReplacedVersions)
{
    return std::make_unique<PosixFileServices>(keepReplacedVersions);
}
