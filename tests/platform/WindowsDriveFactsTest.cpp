#include "platform/windows/DriveFacts.h"
#include "platform/windows/WidePath.h"
#include "tests/support/WindowsTempFolder.h"
#include "tests/support/WineDrive.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

static void PrintTo(const VolumePlace& place, std::ostream* out)
{
    *out << '{' << place.volume << ", \"" << place.pathWithin << "\"}";
}

namespace {

using NameRule = FileSystemTraits::NameRule;

std::vector<std::wstring> Entries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder))) {
        names.push_back(entry.path().filename().wstring());
    }
    return names;
}

// Wine finds names whatever their case, as NTFS does unless a folder is made case-sensitive.
TEST(CaseOfAFolder, IsLearntFromAnEntryElseByAProbeThatIsRemoved)
{
    WindowsTempFolder withAnEntry;
    CreateDirectoryW(withAnEntry.path(L"Photos").c_str(), nullptr);
    EXPECT_EQ(IgnoresCase(withAnEntry.path(), ProbeFile::NotWritten), true);

    WindowsTempFolder empty;
    EXPECT_EQ(IgnoresCase(empty.path(), ProbeFile::NotWritten), std::nullopt) << "nothing there can tell";
    EXPECT_EQ(IgnoresCase(empty.path(), ProbeFile::WrittenWhereNeeded), true);
    EXPECT_TRUE(Entries(empty.path()).empty());
}

// A folder Wine shows as a removable drive, with the serial number Wine reads from `.windows-serial`.
TEST(PlaceOnADrive, IsTheSerialNumberAndThePathBelowTheRoot)
{
    WindowsTempFolder backing;
    WriteFile(backing.path(L".windows-serial"), "1234abcd\n");
    CreateDirectoryW(backing.path(L"photos").c_str(), nullptr);
    CreateDirectoryW(backing.path(L"photos\\2024").c_str(), nullptr);
    const WineDrive drive(backing.path(), WineDrive::Type::Removable);
    if (!drive.problem().empty()) {
        GTEST_SKIP() << drive.problem();
    }

    EXPECT_EQ(VolumePlaceOf(drive.root()), (VolumePlace{"serial:1234-ABCD", ""}));
    EXPECT_EQ(VolumePlaceOf(drive.root() + L"photos\\2024"), (VolumePlace{"serial:1234-ABCD", "photos/2024"}));
    const FileSystemTraits traits = TraitsOfVolume(drive.root() + L"photos");
    EXPECT_FALSE(traits.keepsLocalTime);
    EXPECT_EQ(traits.names, NameRule::Any);
}

// CTest's fixture mounts a FAT image (fusefat over a loop device, whose boot sector Wine reads) and writes its
// mount point, its device and the serial number blkid reads to fat-drive.txt in the folder the tests run in.
TEST(FatDrive, KeepsLocalTimeAndIsFoundByTheSerialLinuxReads)
{
    std::ifstream description("fat-drive.txt");
    std::string mountPoint, device, serial;
    if (!std::getline(description, mountPoint)) {
        GTEST_SKIP() << "no FAT image is mounted: CTest's fixture mounts one";
    }
    if (mountPoint.starts_with("problem:")) {
        GTEST_SKIP() << mountPoint;
    }
    std::getline(description, device);
    std::getline(description, serial);
    const WineDrive drive(LongPath(mountPoint), WineDrive::Type::Removable, device);
    if (!drive.problem().empty()) {
        GTEST_SKIP() << drive.problem();
    }

    const FileSystemTraits traits = TraitsOfVolume(drive.root());
    EXPECT_TRUE(traits.keepsLocalTime);
    EXPECT_EQ(traits.names, NameRule::Fat);
    EXPECT_EQ(VolumePlaceOf(drive.root()), (VolumePlace{"serial:" + serial, ""}));
    EXPECT_EQ(IgnoresCase(drive.root(), ProbeFile::WrittenWhereNeeded), true);
}

} // namespace
