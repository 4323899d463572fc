#include "platform/linux/TrashDrive.h"
#include "platform/linux/KernelPath.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

namespace {

bool SaysRemovable(const std::string& attribute)
{
    std::ifstream file(attribute);
    char value = '0';
    return file >> value && value == '1';
}

// udisks mounts a drive at /media/USER/LABEL: desktops show the label. The root folder has no last name.
std::string DriveNameOf(const std::string& mountPoint)
{
    const std::size_t slash = mountPoint.find_last_of('/');
    return slash == std::string::npos || slash + 1 == mountPoint.size() ? mountPoint : mountPoint.substr(slash + 1);
}

} // namespace

TrashUsed HomeTrashUsed(int filesFd)
{
    return {TrashUsed::Drive::Home, "", KernelPathOf(filesFd)};
}

TrashUsed TopTrashUsed(int filesFd, int topFd)
{
    struct stat top {};
    const bool removable = fstat(topFd, &top) == 0 && IsRemovable(top.st_dev);
    return {removable ? TrashUsed::Drive::Removable : TrashUsed::Drive::Fixed, DriveNameOf(KernelPathOf(topFd)),
            KernelPathOf(filesFd)};
}

// /sys/dev/block/MAJ:MIN links to the device's folder; a partition's is inside its disk's, which has the
// attribute the partition lacks.
bool IsRemovable(dev_t device, const std::string& sys)
{
    const std::string folder =
        sys + "/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    const std::string own = folder + "/removable";
    return SaysRemovable(std::filesystem::exists(own) ? own : folder + "/../removable");
}
