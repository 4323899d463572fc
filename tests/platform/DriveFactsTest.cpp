#include "platform/linux/LinuxFileServices.h"
#include "platform/posix/CaseProbe.h"
#include "platform/posix/FileDescriptor.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using NameRule = FileSystemTraits::NameRule;

// A drive of each kind the tests can mount, and what the services must learn of it.
struct DriveCase {
    const char* what;
    ScratchMount::Kind kind;
    int sizeKiB;
    bool keepsLocalTime;
    NameRule names;
    bool ignoresCase;
    bool hasVolume; // a serial number to read from its image
};

class FactsOfADrive : public testing::TestWithParam<DriveCase> {
protected:
    FolderHandle open(const std::string& relative) { return files.openFolder(tree.path(relative)); }

    TempTree tree;
    LinuxFileServices files{false};
};

// What blkid reads as the image's identity: the serial number, in its byte order and form.
std::optional<std::string> BlkidSerial(const std::string& image)
{
    CommandResult result = RunCommand("blkid -o value -s UUID '" + image + "'");
    if (result.status != 0 || result.output.empty()) {
        return std::nullopt;
    }
    result.output.pop_back();
    return result.output;
}

TEST_P(FactsOfADrive, TraitsCaseAndVolumeOfTheDriveAndOfAFolderInIt)
{
    const DriveCase drive = GetParam();
    ScratchMount mounted(drive.kind, tree.path("usb drive"), drive.sizeKiB);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    tree.build({"usb drive/photos/2024/"});

    for (const char* folder : {"usb drive", "usb drive/photos/2024"}) {
        const FileSystemTraits traits = files.traitsOf(open(folder));
        EXPECT_EQ(traits.keepsLocalTime, drive.keepsLocalTime) << folder;
        EXPECT_EQ(traits.names, drive.names) << folder;
        EXPECT_EQ(files.ignoresCase(open(folder), ProbeFile::WrittenWhereNeeded), drive.ignoresCase) << folder;
    }
    EXPECT_EQ(tree.listing("usb drive"), (std::vector<std::string>{"photos/", "photos/2024/"}))
        << "the case probe is removed";

    const std::optional<VolumePlace> top = files.volumePlaceOf(open("usb drive"));
    const std::optional<VolumePlace> below = files.volumePlaceOf(open("usb drive/photos/2024"));
    if (!drive.hasVolume) {
        EXPECT_FALSE(top);
        EXPECT_FALSE(below);
        return;
    }
    ASSERT_TRUE(top && below);
    EXPECT_EQ(top->pathWithin, "");
    EXPECT_EQ(below->pathWithin, "photos/2024");
    EXPECT_EQ(below->volume, top->volume);
    if (const std::optional<std::string> serial = BlkidSerial(mounted.image())) {
        EXPECT_EQ(top->volume, "serial:" + *serial);
    }

    // The same drive mounted elsewhere, as another computer or another day mounts it.
    ASSERT_EQ(mounted.unmount(), "");
    const ScratchMount again(drive.kind, tree.path("media/USB"), drive.sizeKiB, {mounted.image(), ""});
    ASSERT_TRUE(again.mounted()) << again.problem();
    EXPECT_EQ(files.volumePlaceOf(open("media/USB")), top);
    EXPECT_EQ(files.volumePlaceOf(open("media/USB/photos/2024")), below);
}

// As root the probe could be written anywhere: a read-only mount of the drive refuses it.
TEST_P(FactsOfADrive, CaseIsLearntFromItsEntriesWhereTheDriveCannotBeWritten)
{
    const DriveCase drive = GetParam();
    const ScratchMount mounted(drive.kind, tree.path("drive"), drive.sizeKiB);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    tree.build({"drive/Photos/"});
    const ScratchMount readOnly(tree.path("drive"), tree.path("read-only"), true);
    if (!readOnly.mounted()) {
        GTEST_SKIP() << readOnly.problem();
    }

    EXPECT_EQ(files.ignoresCase(open("read-only"), ProbeFile::WrittenWhereNeeded), drive.ignoresCase);
    EXPECT_EQ(tree.listing("drive"), std::vector<std::string>{"Photos/"});
}

struct LookUpCase {
    const char* what;
    bool onFat; // else on the tests' own file system, which keeps case apart
    std::vector<std::string> entries;
    std::optional<bool> ignoresCase;
};

// Learnt without writing: the first name with a letter, looked up in the other case.
TEST(CaseOfEntries, IsToldByAnEntryLookedUpInTheOtherCase)
{
    TempTree tree;
    const ScratchMount fat(ScratchMount::Kind::VfatImage, tree.path("fat"), 4096);
    for (const LookUpCase& c : {
             LookUpCase{"found as the same file", true, {"2024/", "Photos/"}, true},
             LookUpCase{"found as another file, listed beside it", false, {"Photo", "pHOTO"}, false},
             LookUpCase{"not found", false, {"2024/", "Photo"}, false},
             LookUpCase{"nothing to tell", false, {"2024/", "_1"}, std::nullopt},
             LookUpCase{"nothing to tell on FAT", true, {"2024/"}, std::nullopt},
         }) {
        if (c.onFat && !fat.mounted()) {
            continue;
        }
        const std::string folder = std::string(c.onFat ? "fat/" : "") + c.what;
        tree.build({folder + "/"});
        for (const std::string& entry : c.entries) {
            tree.build({folder + "/" + entry});
        }
        tree.setLastWrite(folder, LocalTime(2020, 1, 1));
        const FileDescriptor opened(::open(tree.path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        EXPECT_EQ(IgnoresCaseOfEntries(opened.get()), c.ignoresCase) << c.what;
        EXPECT_EQ(tree.lastWrite(folder), LocalTime(2020, 1, 1)) << c.what;
    }
    if (!fat.mounted()) {
        GTEST_SKIP() << "the cases on FAT: " << fat.problem();
    }
}

// The vfat image is small enough for FAT12; FAT32 needs some 33 MiB (a sparse file).
INSTANTIATE_TEST_SUITE_P(
    Drives, FactsOfADrive,
    testing::Values(DriveCase{"Tmpfs", ScratchMount::Kind::Tmpfs, 1024, false, NameRule::Any, false, false},
                    DriveCase{"Vfat", ScratchMount::Kind::VfatImage, 4096, true, NameRule::Fat, true, true},
                    DriveCase{"Fat32ThroughFusefat", ScratchMount::Kind::FusefatImage, 40 * 1024, true, NameRule::Fat,
                              true, true},
                    DriveCase{"ExfatThroughExfatFuse", ScratchMount::Kind::ExfatFuseImage, 4096, true, NameRule::ExFat,
                              true, true}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
