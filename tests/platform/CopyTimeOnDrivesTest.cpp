#include "engine/TimeComparison.h"
#include "platform/linux/LinuxFileServices.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

namespace {

struct DriveCase {
    const char* what;
    ScratchMount::Kind kind;
    int sizeKiB;
};

class CopyTimeOnDrive : public testing::TestWithParam<DriveCase> {
protected:
    // Stages `name` of A into the drive's staging folder and publishes it at the drive's top.
    void copy(const std::string& name, const FolderHandle& staging, const std::optional<FileInfo>& replaced)
    {
        const StagedCopy staged = files.stageCopy(files.openFolder(tree.path("A")), name, staging);
        files.flush(staging);
        files.publish(staged, top(), name, replaced, tree.path("drive/" + name));
    }

    FolderHandle top() { return files.openFolder(tree.path("drive")); }

    TempTree tree;
    LinuxFileServices files{false};
};

bool SameTwoSecondStep(const FileTime& a, const FileTime& b)
{
    return !IsStrictlyEarlier(a, b) && !IsStrictlyEarlier(b, a);
}

// fusefat gives a renamed file the current time; exfat-fuse keeps only both times set at once. Read back after
// a remount, what the driver wrote to the drive shows, not what the kernel remembers.
TEST_P(CopyTimeOnDrive, CopiesKeepTheirSourcesLastWriteOnTheDriveItself)
{
    const DriveCase& drive = GetParam();
    ScratchMount mounted(drive.kind, tree.path("drive"), drive.sizeKiB);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    const FileTime times[] = {LocalTime(2021, 3, 4, 10, 20, 31, 500000000), LocalTime(2019, 12, 31, 23, 59, 58),
                              LocalTime(2022, 7, 1, 8, 0, 0)};
    const char* names[] = {"first.txt", "second.txt", "replacing.txt"};
    for (int index = 0; index < 3; ++index) {
        tree.writeFile("A/" + std::string(names[index]), "content " + std::to_string(index));
        tree.setLastWrite("A/" + std::string(names[index]), times[index]);
    }
    tree.writeFile("drive/replacing.txt", "old");
    tree.setLastWrite("drive/replacing.txt", LocalTime(2020, 1, 1));

    {
        const FolderHandle staging = files.openStaging(top());
        copy("first.txt", staging, std::nullopt);
        copy("second.txt", staging, std::nullopt);
        copy("replacing.txt", staging, files.lookUp(top(), "replacing.txt"));
        files.flush(staging);
        files.removeStaging(top(), staging);
    } // the drive is let go, so that it can be unmounted
    ASSERT_EQ(mounted.unmount(), "");
    const ScratchMount again(drive.kind, tree.path("drive"), drive.sizeKiB, {mounted.image(), ""});
    ASSERT_TRUE(again.mounted()) << again.problem();
    for (int index = 0; index < 3; ++index) {
        const std::string target = "drive/" + std::string(names[index]);
        EXPECT_EQ(tree.readFile(target), "content " + std::to_string(index));
        EXPECT_TRUE(SameTwoSecondStep(tree.lastWrite(target), times[index]))
            << names[index] << ": " << tree.lastWrite(target).seconds << " instead of " << times[index].seconds;
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, CopyTimeOnDrive,
                         testing::Values(DriveCase{"Vfat", ScratchMount::Kind::VfatImage, 4096},
                                         DriveCase{"Fat32ThroughFusefat", ScratchMount::Kind::FusefatImage, 40 * 1024},
                                         DriveCase{"ExfatThroughExfatFuse", ScratchMount::Kind::ExfatFuseImage, 4096}),
                         [](const auto& info) { return std::string(info.param.what); });

// fusefat reads and writes FAT's local times in its own zone: the same drive read in a zone an hour east shows
// every time an hour earlier.
TEST(ScratchMountTimeZone, FusefatShowsTheDrivesLocalTimesInItsZone)
{
    TempTree tree;
    ScratchMount mounted(ScratchMount::Kind::FusefatImage, tree.path("drive"), 40 * 1024, {"", "UTC"});
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    tree.writeFile("drive/doc.txt", "doc");
    tree.setLastWrite("drive/doc.txt", FileTime{1600000000, 0});
    ASSERT_EQ(mounted.unmount(), "");

    const ScratchMount east(ScratchMount::Kind::FusefatImage, tree.path("drive"), 40 * 1024,
                            {mounted.image(), "Etc/GMT-1"});
    ASSERT_TRUE(east.mounted()) << east.problem();
    EXPECT_EQ(tree.lastWrite("drive/doc.txt").seconds, 1600000000 - 3600);
}

} // namespace
