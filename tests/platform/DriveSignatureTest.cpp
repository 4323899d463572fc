/*
 * Checks what is learnt of a drive from its source: file system traits from the signature in the
 * first sector, and a volume name from the serial number or a link. Small files in a temporary
 * tree stand in for the devices, so nothing is mounted. Sector() builds their contents, and the
 * parameterised cases pair each with the expected traits and name.
 */
#include "platform/linux/MountTraits.h"
#include "platform/linux/VolumeName.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

namespace {

using NameRule = FileSystemTraits::NameRule;

// A first sector with `text` at `offset` and the serial bytes 0x78 0x56 0x34 0x12 at `serialOffset`.
std::string Sector(std::size_t offset, const std::string& text, std::size_t serialOffset)
{
    // The text and the serial replace as many bytes as they bring, so the sector stays 512 long.
    // The serial is stored lowest byte first: 78 56 34 12 reads as 1234-5678.
    std::string sector(512, '\0');
    sector.replace(offset, text.size(), text);
    sector.replace(serialOffset, 4, "\x78\x56\x34\x12");
    return sector;
}

// A FUSE driver that shows its mounts as "fuseblk" is told by the signature of its source.
struct SignatureCase {
    const char* what;
    std::string sector;
    bool keepsLocalTime;
    NameRule names;
    // Empty where no name can be told.
    std::optional<std::string> volume;
};

class DriveSignature : public testing::TestWithParam<SignatureCase> {};

TEST_P(DriveSignature, TellsTheFileSystemAndItsSerialFromTheFirstSector)
{
    const SignatureCase& signature = GetParam();
    TempTree tree;
    tree.writeFile("disk.img", signature.sector);

    const FileSystemTraits traits = TraitsOfMount({"/", "/media/usb", "fuseblk", tree.path("disk.img"), ""});
    EXPECT_EQ(traits.keepsLocalTime, signature.keepsLocalTime);
    EXPECT_EQ(traits.names, signature.names);
    // The links folder does not exist, so the name can come only from the sector.
    EXPECT_EQ(VolumeNameOf(tree.path("disk.img"), tree.path("no links")), signature.volume);
}

// The NTFS sector carries serial bytes too, yet no name is expected from it. The last case is five
// bytes long, with its text at the start, so reading must cope with a short file.
INSTANTIATE_TEST_SUITE_P(
    Sectors, DriveSignature,
    testing::Values(SignatureCase{"ExFat", Sector(3, "EXFAT   ", 100), true, NameRule::ExFat, "serial:1234-5678"},
                    SignatureCase{"Fat32", Sector(82, "FAT32   ", 67), true, NameRule::Fat, "serial:1234-5678"},
                    SignatureCase{"Fat16", Sector(54, "FAT16   ", 39), true, NameRule::Fat, "serial:1234-5678"},
                    SignatureCase{"Ntfs", Sector(3, "NTFS    ", 72), false, NameRule::Any, std::nullopt},
                    SignatureCase{"Empty", std::string(512, '\0'), false, NameRule::Any, std::nullopt},
                    SignatureCase{"ShorterThanASector", "EXFAT", false, NameRule::Any, std::nullopt}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DriveSignature, SourcesThatAreNoDeviceOrImageTellNothing)
{
    TempTree tree;
    tree.build({"folder/"});
    // In turn: two bare names that are no path to a device, a path with nothing there, and a
    // folder.
    for (const std::string& source :
         {std::string("fusefat"), std::string("tmpfs"), tree.path("missing"), tree.path("folder")}) {
        const FileSystemTraits traits = TraitsOfMount({"/", "/media/usb", "fuseblk", source, ""});
        EXPECT_FALSE(traits.keepsLocalTime) << source;
        EXPECT_EQ(VolumeNameOf(source), std::nullopt) << source;
    }
}

// Where udev names the drive, that name wins over the serial; other links are passed over.
TEST(VolumeName, IsTheUuidLinkThatLeadsToTheSource)
{
    TempTree tree;
    // This image has a readable serial, so the test would get serial:1234-5678 if the link did not
    // win.
    tree.writeFile("disk.img", Sector(82, "FAT32   ", 67));
    tree.writeFile("other.img", "");
    tree.build({"by-uuid/"});
    ASSERT_EQ(symlink(tree.path("other.img").c_str(), tree.path("by-uuid/0000-0000").c_str()), 0);
    // A relative target is resolved from the link's own folder, so ../disk.img leads from by-uuid
    // to the image.
    ASSERT_EQ(symlink("../disk.img", tree.path("by-uuid/AB12-CD34").c_str()), 0);

    EXPECT_EQ(VolumeNameOf(tree.path("disk.img"), tree.path("by-uuid")), "uuid:AB12-CD34");
}

} // namespace
