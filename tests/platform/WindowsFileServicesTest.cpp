/*
 * Runs the native file services against real folders of a temporary tree, for what is particular
 * to Windows. The fixture opens folders and takes a copy through staging, flushing and publishing,
 * while small helpers set attributes or read and write through the Win32 calls directly, so that
 * results are checked independently of the services. Tests that need symbolic links or junctions
 * first try to make them and are skipped where the system will not.
 */
#include "engine/LinkNotFollowed.h"
#include "platform/NativeFileServices.h"
#include "platform/windows/FileHandle.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsFolder.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <winioctl.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <vector>

// What only Windows has: attributes, paths past 260 characters, times in 100 ns steps since 1601, junctions.

namespace {

// The services are declared after the tree and so are destroyed before it, while its folders still
// exist.
class WindowsFileServicesTest : public testing::Test {
protected:
    FolderHandle open(const std::string& relative) { return files->openFolder(tree.path(relative)); }

    void setAttributes(const std::string& relative, DWORD attributes)
    {
        // A failed assertion in a helper leaves only the helper: the test goes on, with the
        // failure recorded.
        ASSERT_TRUE(SetFileAttributesW(LongPath(tree.path(relative)).c_str(), attributes)) << relative;
    }

    DWORD attributesOf(const std::string& relative)
    {
        return GetFileAttributesW(LongPath(tree.path(relative)).c_str());
    }

    // Stages `name` of `source` and publishes it to `target`, over `replaced` when given.
    void copy(const FolderHandle& source, const std::string& name, const FolderHandle& target,
              const std::optional<FileInfo>& replaced = std::nullopt)
    {
        // The staging folder is opened from the target and holds the copy until it is published,
        // so it can be removed only at the end. Flushing comes before publishing, while the copy
        // is still in staging.
        const FolderHandle staging = files->openStaging(target);
        const StagedCopy staged = files->stageCopy(source, name, staging);
        files->flush(staging);
        files->publish(staged, target, name, replaced, name);
        files->removeStaging(target, staging);
    }

    TempTree tree;
    std::unique_ptr<FileServices> files = NativeFileServices(false);
};

// Turns a listing into sorted lines, so that tests need not rely on the order in which the system
// returns entries. The entries are taken by value because they are sorted here.
std::vector<std::string> describe(std::vector<FolderEntry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    std::vector<std::string> lines;
    for (const FolderEntry& entry : entries) {
        lines.push_back(entry.name + (entry.hidden ? " hidden" : ""));
    }
    return lines;
}

// Writes `content` at `path`, which may be longer than Windows's 260 characters.
void writeLong(const std::wstring& path, const std::string& content)
{
    // CREATE_NEW fails when the file is already there, so a test cannot overwrite one by mistake.
    const FileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(file.isOpen() &&
                WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

std::string readLong(const std::wstring& path)
{
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // One read of at most 4096 bytes, enough for the short texts these tests write; the string is
    // then cut to what was read.
    std::string content(4096, '\0');
    DWORD got = 0;
    if (!file.isOpen() || !ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr)) {
        // Returned in place of the content, so that the comparison in the test fails and shows
        // why.
        return "unreadable";
    }
    content.resize(got);
    return content;
}

} // namespace

// A leading dot means nothing on Windows; the hidden and the system attributes each hide.
TEST_F(WindowsFileServicesTest, ListingTakesHiddenFromTheAttributes)
{
    tree.build({".dotted", "hidden", "system"});
    setAttributes("hidden", FILE_ATTRIBUTE_HIDDEN);
    setAttributes("system", FILE_ATTRIBUTE_SYSTEM);
    ListingProblems problems;

    const auto entries = files->listFolder(open(""), problems);

    // The name comes first and the mark after it: "hidden hidden" is the file called hidden,
    // marked as hidden.
    EXPECT_EQ(describe(entries), (std::vector<std::string>{".dotted", "hidden hidden", "system hidden"}));
    EXPECT_FALSE(problems.firstError);
}

// The staged copy carries the attribute; a read-only target, not kept, is replaced all the same, and a
// read-only copy discarded leaves nothing.
TEST_F(WindowsFileServicesTest, ReadOnlyFilesAreCopiedReplacedAndDiscarded)
{
    tree.writeFile("A/f", "new version");
    tree.writeFile("B/f", "old version");
    setAttributes("A/f", FILE_ATTRIBUTE_READONLY);
    setAttributes("B/f", FILE_ATTRIBUTE_READONLY);
    const FolderHandle target = open("B");

    // What lookUp finds at the target is passed as the file to replace; without it the copy would
    // be published as a new name.
    copy(open("A"), "f", target, files->lookUp(target, "f"));
    const FolderHandle staging = files->openStaging(target);
    // Windows refuses to delete a file that carries the read-only attribute, and the staged copy
    // has taken it from A/f, so discarding has to deal with it.
    files->discard(files->stageCopy(open("A"), "f", staging));
    files->removeStaging(target, staging);

    EXPECT_EQ(tree.readFile("B/f"), "new version");
    EXPECT_NE(attributesOf("B/f") & FILE_ATTRIBUTE_READONLY, 0u);
    // With "f" alone in B, neither the staging folder nor a discarded copy has stayed behind.
    EXPECT_EQ(tree.listing("B"), std::vector<std::string>{"f"});
}

// Every path goes to the system behind \\?\, so that nothing stops at 260 characters.
TEST_F(WindowsFileServicesTest, CopiesAndPublishesPastTwoHundredSixtyCharacters)
{
    // Each part stays below the 255 characters a single name may have; only the whole path is too
    // long. The two folders and their separator make 241 characters and the file name 104, so the
    // limit is passed wherever the temporary tree stands.
    const std::string deep = std::string(120, 'a') + "\\" + std::string(120, 'b');
    const std::string source = tree.path("A\\" + deep);
    const std::string target = tree.path("B\\" + deep);
    const std::string name = std::string(100, 'f') + ".txt";
    ASSERT_GT(target.size() + name.size(), 260u);

    const FolderHandle sourceFolder = files->createFolderPath(source, nullptr);
    const FolderHandle targetFolder = files->createFolderPath(target, nullptr);
    // The file is written and read back through the Win32 calls with a long path, so a services
    // error on long paths cannot hide itself.
    writeLong(LongPath(source + "\\" + name), "far down");
    copy(sourceFolder, name, targetFolder);
    ListingProblems problems;

    EXPECT_EQ(readLong(LongPath(target + "\\" + name)), "far down");
    EXPECT_EQ(describe(files->listFolder(targetFolder, problems)), std::vector<std::string>{name});
    std::string typed = target;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    EXPECT_EQ(files->absolutePath(target), typed) << "as the user would type it";
}

// 100 ns steps from 1601: a fraction is kept to the step, and a time before 1970 counts its seconds down.
TEST_F(WindowsFileServicesTest, KeepsTimesToTheirHundredNanoseconds)
{
    struct Case {
        const char* what;
        FileTime time;
    };
    // The nanoseconds count forward from the second, also before 1970: {-1, 500000000} is -1 s +
    // 0.5 s, half a second before the epoch. 999999900 is the last step of 100 ns within a second,
    // and 1200 is twelve steps. Rounding to a coarser unit or towards zero would change one of
    // these.
    const Case cases[] = {{"one step past a second", {1700000000, 100}},
                          {"a step short of the next second", {1700000000, 999999900}},
                          {"half a second before 1970", {-1, 500000000}},
                          {"in 1950", {-631151999, 1200}}};
    tree.build({"A/", "B/"});
    const FolderHandle source = open("A");
    const FolderHandle target = open("B");
    for (const Case& c : cases) {
        tree.writeFile(std::string("A/") + c.what, c.what);
        tree.setLastWrite(std::string("A/") + c.what, c.time);

        // Checked at the source first, so that a failure here points to reading the time and a
        // failure below to copying it.
        EXPECT_EQ(files->lookUp(source, c.what).lastWrite, c.time) << c.what;
        copy(source, c.what, target);
        EXPECT_EQ(files->lookUp(target, c.what).lastWrite, c.time) << c.what;
    }
}

// A symbolic link whose target is missing is named by the listing; the file beside it is listed as ever.
TEST_F(WindowsFileServicesTest, ListingNamesSymbolicLinksThatLeadNowhere)
{
    tree.build({"top/file"});
    const std::wstring link = LongPath(tree.path("top/toNothing"));
    // The flag lets an account without the symbolic link privilege make the link where developer
    // mode is on.
    if (!CreateSymbolicLinkW(link.c_str(), L"missing", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "no symbolic link can be made here: error " << GetLastError();
    }
    // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself. Without it the system would go on to the
    // missing target, and the open would fail even where links are shown properly.
    const FileHandle itself(CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!itself.isOpen()) {
        GTEST_SKIP() << "the system shows no link whose target is missing (Wine hides it): error " << GetLastError();
    }
    ListingProblems problems;

    const auto entries = files->listFolder(open("top"), problems);

    EXPECT_EQ(describe(entries), std::vector<std::string>{"file"});
    // A link that leads nowhere is reported apart from refused links and is not an error of the
    // listing, so the three are checked separately.
    EXPECT_EQ(problems.danglingLinks, std::vector<std::string>{"toNothing"});
    EXPECT_TRUE(problems.refusedLinks.empty());
    EXPECT_FALSE(problems.firstError) << problems.firstError.message();
}

// Junctions are made with FSCTL_SET_REPARSE_POINT, and given another owner with the restore privilege.
class UntrustedJunctionTest : public WindowsFileServicesTest {
protected:
    // A skip here also skips the test's body. The junction is filled before it is given away,
    // while it still belongs to the user running the test.
    void SetUp() override
    {
        tree.build({"elsewhere/secret", "top/"});
        const std::wstring junction = LongPath(tree.path("top/link"));
        ASSERT_TRUE(CreateDirectoryW(junction.c_str(), nullptr));
        if (!makeJunction(junction, LongPath(tree.path("elsewhere")))) {
            GTEST_SKIP() << "no junction can be made here (Wine knows no FSCTL_SET_REPARSE_POINT): error "
                         << GetLastError();
        }
        if (!giveToGuest(junction)) {
            GTEST_SKIP() << "the junction's owner cannot be changed without the restore privilege: error "
                         << GetLastError();
        }
    }

    static bool makeJunction(const std::wstring& at, const std::wstring& target)
    {
        // Backup semantics are required to open a folder at all, and the reparse flag keeps the
        // open on the folder itself.
        const FileHandle link(CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        // Substitute name "\??\C:\...", an empty print name: a mount point's reparse data.
        const std::wstring substitute = L"\\??\\" + target.substr(4);
        const auto bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
        // An 8-byte header, four 2-byte fields, the name, then a terminating zero for each of the
        // two names. A name of 8 characters takes 16 bytes, so the buffer has 8 + 8 + 16 + 4 = 36.
        // The vector starts zeroed, which supplies both terminators and the reserved bytes of the
        // header.
        std::vector<unsigned char> data(8 + 8 + bytes + 2 * sizeof(wchar_t));
        // Offset and length of the substitute name, then of the print name, in bytes from the
        // start of the names. Lengths leave out the terminator, but the second offset has to step
        // over it: 16 bytes of name put the empty print name at 18.
        const WORD fields[] = {0, bytes, static_cast<WORD>(bytes + sizeof(wchar_t)), 0};
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        // The length in the header does not count the header: 28 for a buffer of 36.
        const auto length = static_cast<WORD>(data.size() - 8);
        std::memcpy(data.data(), &tag, 4);
        std::memcpy(data.data() + 4, &length, 2);
        std::memcpy(data.data() + 8, fields, sizeof fields);
        std::memcpy(data.data() + 16, substitute.c_str(), bytes);
        DWORD returned = 0;
        return link.isOpen() && DeviceIoControl(link.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                                                static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
    }

    // Makes the built-in guests group the owner, so that the junction no longer belongs to the
    // account running the test.
    static bool giveToGuest(const std::wstring& path)
    {
        PSID guest = nullptr;
        if (!ConvertStringSidToSidW(L"BG", &guest)) {
            return false;
        }
        const DWORD result = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                                   OWNER_SECURITY_INFORMATION, guest, nullptr, nullptr, nullptr);
        LocalFree(guest);
        // SetNamedSecurityInfoW returns its error instead of setting the last error, which SetUp
        // prints. It is set after LocalFree, so that the call cannot overwrite it.
        SetLastError(result);
        return result == ERROR_SUCCESS;
    }
};

TEST_F(UntrustedJunctionTest, IsNeitherFollowedNorListed)
{
    const FolderHandle top = open("top");
    ListingProblems problems;

    // Naming the link directly throws, whereas listing its parent succeeds, leaves it out and
    // reports it. The target exists here, so the link goes among the refused ones, not the
    // dangling ones.
    EXPECT_THROW(files->lookUp(top, "link"), LinkNotFollowed);
    EXPECT_THROW(files->openSubfolder(top, "link"), LinkNotFollowed);
    EXPECT_TRUE(files->listFolder(top, problems).empty());
    EXPECT_EQ(problems.refusedLinks, std::vector<std::string>{"link"});
}
