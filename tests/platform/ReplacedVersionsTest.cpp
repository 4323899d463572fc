/*
 * Tests where ReplacedVersions::keep puts a file that is about to be replaced. A drive with a
 * working Recycle Bin sends it there; otherwise it goes to a versions folder below the chosen top,
 * under the same relative path, and with keeping turned off it stays in place. versionsFolderBelow
 * tells afterwards which folder was used below a top, or gives an empty text. The fixtures choose
 * the drive: a removable one made through Wine, or the one holding the temporary folder.
 * NumberedName is tested apart, on names alone.
 */
#include "platform/windows/ReplacedVersions.h"
#include "platform/windows/RecycleBin.h"
#include "platform/windows/VersionsFolder.h"
#include "platform/windows/VolumeRoot.h"
#include "platform/windows/WidePath.h"
#include "tests/support/WindowsTempFolder.h"
#include "tests/support/WineDrive.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <regex>

namespace {

bool UnderWine()
{
    // Wine's ntdll exports this function and that of Windows does not. The library is loaded in
    // every process, so its handle can be had without loading it.
    return GetProcAddress(GetModuleHandleW(L"ntdll"), "wine_get_version") != nullptr;
}

// Tests find their file in the trash by name, and a random number makes it unlikely that one left
// by an earlier run is taken for it.
std::wstring UniqueName(const std::wstring& stem)
{
    std::random_device device;
    return stem + L"-" + std::to_wstring(device() % 100000000) + L".txt";
}

bool IsHidden(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass for hidden.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

// Gives the code of the system_error that keep throws, or an empty code when it returns; an
// exception of another type passes through and fails the test.
std::error_code ErrorOfKeeping(ReplacedVersions& versions, const std::wstring& target, const std::wstring& top)
{
    try {
        versions.keep(target, top);
    } catch (const std::system_error& error) {
        return error.code();
    }
    return {};
}

// The chosen top folder: the drive's root itself, or a folder on it.
struct TopCase {
    const char* what;
    const wchar_t* below; // empty for the root
};

// A drive Wine reports as removable: no Recycle Bin, where Windows would delete outright.
class KeptOnARemovableDrive : public testing::TestWithParam<TopCase> {
protected:
    void SetUp() override
    {
        if (!drive.problem().empty()) {
            GTEST_SKIP() << drive.problem();
        }
        top = drive.root() + GetParam().below;
        // A top that already ends in a backslash is taken as it is, and "chosen" gets one, so
        // names can be appended to both in the same way.
        topWithSeparator = top.ends_with(L'\\') ? top : top + L'\\';
        // Matters for the folder case; the drive's root exists already, so the result is not
        // looked at.
        CreateDirectoryW(top.c_str(), nullptr);
    }

    // Must stay declared before `drive`, which is built from its path and destroyed before it.
    WindowsTempFolder backing;
    WineDrive drive{backing.path(), WineDrive::Type::Removable};
    std::wstring top;
    std::wstring topWithSeparator;
};

TEST_P(KeptOnARemovableDrive, GoesToAHiddenVersionsFolderOfTheRunAndTwiceGetsANumber)
{
    const std::wstring target = topWithSeparator + L"sub\\photo.jpg";
    WriteFile(target, "first");
    ReplacedVersions versions(true);
    ASSERT_FALSE(HasWorkingRecycleBin(VolumeRootOf(target))) << "Wine shows the drive as removable";

    versions.keep(target, top);
    EXPECT_FALSE(Exists(target));
    const std::string below = versions.versionsFolderBelow(top);
    // A backslash, the fixed folder name, then a stamp such as "2026-12-16 04-30-12"; Windows
    // allows no colon in a file name.
    ASSERT_TRUE(std::regex_match(below, std::regex(R"(\\\.dossaro-versions\\\d{4}-\d\d-\d\d \d\d-\d\d-\d\d)")))
        << below;
    // `below` starts with a backslash and the top already ends in one, so the first character is
    // dropped.
    const std::wstring kept = topWithSeparator + Utf16(below.substr(1)) + L"\\sub\\";
    EXPECT_EQ(ReadFile(kept + L"photo.jpg"), "first");
    EXPECT_TRUE(IsHidden(topWithSeparator + versionsFolderName));

    // The same path a second time in one run: the earlier version must keep its name and content,
    // and the later one takes the number 2.
    WriteFile(target, "second");
    versions.keep(target, top);
    EXPECT_EQ(ReadFile(kept + L"photo (2).jpg"), "second");
    EXPECT_EQ(ReadFile(kept + L"photo.jpg"), "first");
    EXPECT_EQ(versions.versionsFolderBelow(top), below) << "one stamp per run";
    EXPECT_EQ(versions.versionsFolderBelow(backing.path()), "") << "nothing was kept below another top";
}

TEST_P(KeptOnARemovableDrive, NothingIsLostWhenTheVersionsFolderCannotBeMade)
{
    // A plain file under the folder's name makes creating the folder fail, even for an
    // administrator.
    WriteFile(topWithSeparator + versionsFolderName, "a file where the folder goes");
    const std::wstring target = topWithSeparator + L"only copy.txt";
    WriteFile(target, "the only copy");
    ReplacedVersions versions(true);

    // The failure has to reach the caller as an exception, since a normal return would let it
    // overwrite the only copy.
    EXPECT_EQ(ErrorOfKeeping(versions, target, top), std::errc::not_a_directory);
    EXPECT_EQ(ReadFile(target), "the only copy");
    EXPECT_EQ(versions.versionsFolderBelow(top), "");
}

TEST_P(KeptOnARemovableDrive, WithoutKeepingNothingMoves)
{
    const std::wstring target = topWithSeparator + L"photo.jpg";
    WriteFile(target, "old");
    ReplacedVersions versions(false);

    versions.keep(target, top);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_FALSE(Exists(topWithSeparator + versionsFolderName));
    EXPECT_EQ(versions.versionsFolderBelow(top), "");
}

INSTANTIATE_TEST_SUITE_P(Tops, KeptOnARemovableDrive,
                         testing::Values(TopCase{"DriveRoot", L""}, TopCase{"FolderOnTheDrive", L"chosen"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The build folder's drive: Z: under Wine, fixed, whose bin is Wine's trash folder.
class KeptOnAFixedDrive : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HasWorkingRecycleBin(root)) {
            GTEST_SKIP() << "the build folder's drive has no working Recycle Bin";
        }
        // The tests below build a std::string from this variable, which must not be done with a
        // null pointer.
        if (UnderWine() && std::getenv("XDG_DATA_HOME") == nullptr) {
            GTEST_SKIP() << "under Wine the bin is the user's own trash: CTest gives Wine one of its own";
        }
    }

    WindowsTempFolder folder;
    // Initialised from `folder`, so it has to be declared after it.
    const std::wstring root = VolumeRootOf(folder.path());
    ReplacedVersions versions{true};
};

TEST_F(KeptOnAFixedDrive, GoesToTheRecycleBin)
{
    const std::wstring name = UniqueName(L"kept");
    const std::wstring target = folder.path(name);
    WriteFile(target, "old");
    const std::optional<long long> before = ItemsInBin(root);

    versions.keep(target, folder.path());
    EXPECT_FALSE(Exists(target));
    // A count that cannot be read afterwards becomes 0, which is never greater than the count
    // before, so the check fails instead of passing unnoticed.
    EXPECT_GT(ItemsInBin(root).value_or(0), before.value_or(0));
    if (UnderWine()) {
        const std::wstring trash = LongPath(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/");
        EXPECT_EQ(ReadFile(trash + name), "old") << "in Wine's trash folder";
    }
    // The bin took the file, so no versions folder may appear beside it.
    EXPECT_FALSE(Exists(folder.path(versionsFolderName)));
    EXPECT_EQ(versions.versionsFolderBelow(folder.path()), "");
}

// Wine, like Windows for a file too big for the bin, deletes outright and reports success when the trash
// cannot take the file: here its files folder is a file.
TEST_F(KeptOnAFixedDrive, IsNotLostWhenTheBinDeletesItOutright)
{
    if (!UnderWine()) {
        GTEST_SKIP() << "breaks Wine's trash folder";
    }
    const std::wstring files = LongPath(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files");
    const std::wstring away = files + L".away";
    // Moved aside and not deleted, so that what the trash holds comes back after the test.
    ASSERT_TRUE(MoveFileExW(files.c_str(), away.c_str(), 0));
    WriteFile(files, "in the way");
    const std::wstring target = folder.path(L"sub\\" + UniqueName(L"only"));
    WriteFile(target, "the only copy");

    versions.keep(target, folder.path());
    // The trash is restored before the checks, because ASSERT_NE leaves the test at once and later
    // tests need a working bin.
    DeleteFileW(files.c_str());
    MoveFileExW(away.c_str(), files.c_str(), 0);
    EXPECT_FALSE(Exists(target));
    const std::string below = versions.versionsFolderBelow(folder.path());
    ASSERT_NE(below, "");
    // Cutting the folder's path off the target leaves "\sub\only-….txt", the part repeated below
    // the versions folder.
    EXPECT_EQ(ReadFile(folder.path() + Utf16(below) + target.substr(folder.path().size())), "the only copy");
}

// Paths the shell cannot be handed as they are: its short form would miss them or name another file.
struct ShellCase {
    const char* what;
    std::wstring below;
};

// The base fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class KeptBesideTheShell : public KeptOnAFixedDrive, public testing::WithParamInterface<ShellCase> {};

TEST_P(KeptBesideTheShell, GoesToTheVersionsFolderAndLeavesItsNeighboursAlone)
{
    const std::wstring target = folder.path(GetParam().below);
    WriteFile(target, "old");
    // Win32 drops a final dot or space from ordinary paths, so "name.txt." would mean this file.
    // It must survive with its content while the target goes.
    const std::wstring neighbour = folder.path(L"name.txt");
    WriteFile(neighbour, "neighbour");

    versions.keep(target, folder.path());
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(ReadFile(neighbour), "neighbour");
    const std::string below = versions.versionsFolderBelow(folder.path());
    ASSERT_NE(below, "");
    EXPECT_EQ(ReadFile(folder.path() + Utf16(below) + L"\\" + GetParam().below), "old");
}

// The long case has 120 + 1 + 120 + 9 = 250 characters, which the temporary folder's path in front
// takes past MAX_PATH (260), while each single name stays below the limit of 255.
INSTANTIATE_TEST_SUITE_P(Paths, KeptBesideTheShell,
                         testing::Values(ShellCase{"LongerThanMaxPath", std::wstring(120, L'd') + L"\\" +
                                                                            std::wstring(120, L'e') + L"\\name.txt"},
                                         ShellCase{"EndingWithADot", L"name.txt."},
                                         ShellCase{"EndingWithASpace", L"name.txt "}),
                         [](const auto& info) { return std::string(info.param.what); });

// CTest runs this again with Wine's trash folder where it cannot be made: Wine then deletes outright while
// reporting success, and its bin stops answering.
TEST(KeptWhereTheBinDoesNotWork, GoesToTheVersionsFolder)
{
    WindowsTempFolder folder;
    // Where the bin works this test has nothing to show, and KeptOnAFixedDrive covers that side.
    if (HasWorkingRecycleBin(VolumeRootOf(folder.path()))) {
        GTEST_SKIP() << "the bin works here";
    }
    const std::wstring target = folder.path(L"sub\\name.txt");
    WriteFile(target, "old");
    ReplacedVersions versions(true);

    versions.keep(target, folder.path());
    const std::string below = versions.versionsFolderBelow(folder.path());
    ASSERT_NE(below, "");
    EXPECT_EQ(ReadFile(folder.path() + Utf16(below) + L"\\sub\\name.txt"), "old");
}

struct NumberedCase {
    const wchar_t* name;
    int number;
    const wchar_t* numbered;
};

class NumberedNames : public testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedNames, NumberGoesBeforeTheExtension)
{
    EXPECT_EQ(NumberedName(GetParam().name, GetParam().number), GetParam().numbered);
}

// The number goes before the last dot, so "archive.tar.gz" gives "archive.tar (3).gz"; a dot that
// opens the name starts no extension, and ".profile" gets its number at the end. The cases go by
// their index, as GoogleTest accepts no dots or spaces in test names.
INSTANTIATE_TEST_SUITE_P(Names, NumberedNames,
                         testing::Values(NumberedCase{L"photo.jpg", 2, L"photo (2).jpg"},
                                         NumberedCase{L"archive.tar.gz", 3, L"archive.tar (3).gz"},
                                         NumberedCase{L"README", 2, L"README (2)"},
                                         NumberedCase{L".profile", 2, L".profile (2)"}));

} // namespace
