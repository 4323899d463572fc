#include "platform/linux/TrashDrive.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A USB key (sdb, removable) and an internal disk (sda), each with a partition, laid out as sysfs shows them:
// /sys/dev/block/MAJ:MIN links to the device's folder, a partition's inside its disk's.
class RemovableDrive : public testing::Test {
protected:
    RemovableDrive()
    {
        tree.writeFile("sys/devices/usb/block/sdb/removable", "1\n");
        tree.writeFile("sys/devices/usb/block/sdb/sdb1/partition", "1\n");
        tree.writeFile("sys/devices/ata/block/sda/removable", "0\n");
        tree.writeFile("sys/devices/ata/block/sda/sda1/partition", "1\n");
        tree.build({"sys/dev/block/"});
        for (const auto& [device, folder] :
             {std::pair{"8:16", "usb/block/sdb"}, std::pair{"8:17", "usb/block/sdb/sdb1"},
              std::pair{"8:0", "ata/block/sda"}, std::pair{"8:1", "ata/block/sda/sda1"}}) {
            const std::string target = std::string("../../devices/") + folder;
            EXPECT_EQ(symlink(target.c_str(), tree.path(std::string("sys/dev/block/") + device).c_str()), 0);
        }
    }

    TempTree tree;
};

TEST_F(RemovableDrive, IsToldByTheDiskOfAPartition)
{
    struct Case {
        const char* what;
        dev_t device;
        bool removable;
    };
    for (const Case& c :
         {Case{"a key's partition", makedev(8, 17), true}, Case{"a key", makedev(8, 16), true},
          Case{"an internal disk's partition", makedev(8, 1), false}, Case{"an internal disk", makedev(8, 0), false},
          Case{"no block device (tmpfs, FUSE)", makedev(0, 45), false}}) {
        EXPECT_EQ(IsRemovable(c.device, tree.path("sys")), c.removable) << c.what;
    }
}

} // namespace
