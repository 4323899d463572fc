/*
 * Drives FreedesktopTrash against real file systems and checks on disk where an old version of a
 * file ends up before that file is replaced. The base fixture builds a temporary tree and points
 * the home, data folder and time zone variables into it; derived fixtures mount a tmpfs, vfat,
 * btrfs or bind mount where a case needs one. A test writes a file, calls keep(), then compares
 * inodes, modes, owners and the parsed .trashinfo record with what it expects, and may go on to
 * moveIn(), forget() or settled() with the returned KeptVersion. Parameter rows carry the
 * variations, often as a function that prepares the top of the mount before keep() runs.
 */
#include "platform/linux/FreedesktopTrash.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixFolder.h"
#include "tests/support/InOwnMountNamespace.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempTree.h"
#include "tests/support/TrashList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>

namespace {

using Lines = std::vector<std::string>;

// The parts of a .trashinfo record as readInfo() finds them; a part that the record lacks stays
// empty.
struct TrashInfo {
    std::string header;
    std::string path;
    std::string deletionDate;
};

// Turns each %XX into the byte it stands for, so "100%25.txt" gives "100%.txt" and "%C3%A9" gives
// the two UTF-8 bytes of é. Decoding here, apart from the code under test, shows that a recorded
// path can be read back.
std::string PercentDecoded(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist: a '%' with fewer than two characters after it is copied as it
        // is. Two characters that do not start with a hex digit make stoi throw, which fails the
        // test.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Reads the date as local time. Text in another form gives -1, which lies before any start time
// the tests record and so fails their comparison.
std::time_t LocalTimeOf(const std::string& dateTime)
{
    std::tm fields{};
    if (strptime(dateTime.c_str(), "%Y-%m-%dT%H:%M:%S", &fields) == nullptr) {
        return -1;
    }
    // A negative value makes mktime work out from the zone whether daylight saving applies,
    // instead of taking the zero of the cleared fields as "no".
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// Uses lstat, so a symbolic link is described itself and not its target. A missing path fails the
// test but does not stop it; the caller then gets a zeroed status.
struct stat LinkStatus(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Equal device and inode numbers mean two names of one file, which tells a hard link from a copy
// with the same content.
bool SameFile(const std::string& a, const std::string& b)
{
    const struct stat first = LinkStatus(a);
    const struct stat second = LinkStatus(b);
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string Uid()
{
    return std::to_string(geteuid());
}

// The home trash is a temporary folder of the test, local time is five and a half hours ahead of UTC (a POSIX
// TZ value, no time zone data needed), and file systems are mounted inside the tree where a test needs one.
class TrashTest : public testing::Test {
protected:
    FileDescriptor openFolder(const std::string& relative) const
    {
        return FileDescriptor(open(tree.path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }

    // Hands keep() the folder as an open descriptor plus the full path as text, the two ways in
    // which it learns about a version. Errors leave as exceptions; tests that expect one use
    // keepFailure().
    KeptVersion keep(const std::string& folder, const std::string& name)
    {
        const FileDescriptor folderFd = openFolder(folder);
        return trash.keep(folderFd.get(), name, tree.path(folder) + "/" + name);
    }

    // The reason keep() gives for failing, "" when it does not fail; as the user nobody when asked.
    std::string keepFailure(const std::string& folder, const std::string& name, bool asNobody = false)
    {
        // Opened before any change of user, so the child inherits a descriptor for a folder that
        // nobody might not be able to open.
        const FileDescriptor folderFd = openFolder(folder);
        const auto attempt = [&]() -> std::string {
            try {
                trash.keep(folderFd.get(), name, tree.path(folder) + "/" + name);
                return "";
            } catch (const std::system_error& error) {
                // Just the text of the error code, such as "Not a directory", without the context
                // that what() may add, so rows can compare it exactly.
                return error.code().message();
            }
        };
        return asNobody ? inChildAsNobody(attempt) : attempt();
    }

    // Runs the work in a forked child because giving up all three user ids cannot be undone in the
    // test process. The string comes back through a pipe; a failed EXPECT inside the work would
    // stay in the child, so the result must carry everything worth checking.
    static std::string inChildAsNobody(const std::function<std::string()>& work)
    {
        int channel[2];
        EXPECT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            constexpr uid_t Nobody = 65534;
            // The order matters: groups and group id go first, since after setresuid the process
            // no longer has the right to change them. The && chain stops at the first call that
            // fails.
            const bool dropped = setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0 &&
                                 setresuid(Nobody, Nobody, Nobody) == 0;
            // This text matches no expected reason, so a failed change of user shows up as a
            // failed comparison and the work never runs with too many rights.
            const std::string result = dropped ? work() : "cannot become nobody";
            (void)!write(channel[1], result.data(), result.size());
            // Leaves without running destructors or exit handlers; otherwise the child would tear
            // down the fixture, including the temporary tree, that the parent still uses.
            _exit(0);
        }
        // While the parent held its own copy of the write end, read would never report the end of
        // the data and the loop below would hang.
        close(channel[1]);
        std::string result;
        char buffer[256];
        for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
            result.append(buffer, static_cast<std::size_t>(got));
        }
        close(channel[0]);
        // Waits after the pipe is drained: a child blocked on a full pipe could not exit, and
        // waiting first would then block both.
        waitpid(child, nullptr, 0);
        return result;
    }

    // Parses a record line by line. Only lines that end in a newline count, so a record without
    // its last newline would lose that field and fail the test. The parameter `trash` hides the
    // member of that name here.
    TrashInfo readInfo(const std::string& trash, const std::string& entry) const
    {
        TrashInfo info;
        const std::string text = tree.readFile(trash + "/info/" + entry + ".trashinfo");
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            // The first line is taken as the header whatever it says; the test compares it. In
            // "[Trash Info]\nPath=a\n" the first newline is at 12, so the next line starts at 13
            // and goes to the key checks.
            if (start == 0) {
                info.header = line;
            } else if (line.starts_with("Path=")) {
                info.path = line.substr(5);
            } else if (line.starts_with("DeletionDate=")) {
                info.deletionDate = line.substr(13);
            }
        }
        return info;
    }

    // Every file and folder below `relative` with the content of each file.
    std::map<std::string, std::string> contents(const std::string& relative) const
    {
        std::map<std::string, std::string> found;
        for (const std::string& entry : tree.listing(relative)) {
            // Folder entries end in '/' and get empty content, so an empty file and a folder still
            // differ by their key. Two such maps, taken before and after, show whether a step
            // changed the trash.
            found[entry] = entry.ends_with('/') ? "" : tree.readFile(relative + "/" + entry);
        }
        return found;
    }

    // trash-list must show every kept version, for a user to find and restore it.
    void expectListed(const Lines& originalPaths) const
    {
        // The listing runs with the test's own data folder and tree. No value means the tool is
        // missing, as opposed to an empty list, which is a result to compare.
        const auto listed = TrashListed(tree.path("data"), tree.path());
        if (!listed) {
            // Printed rather than reported with GTEST_SKIP, which would mark the whole test as
            // skipped although its other checks did run.
            std::cout << "[  SKIPPED ] the trash-list check: " << TrashListMissing << "\n";
            return;
        }
        EXPECT_EQ(*listed, originalPaths);
    }

    // GTEST_SKIP returns from this method only. googletest then leaves out the test body, but a
    // SetUp() that does more after calling this must ask IsSkipped() first.
    void mount(ScratchMount::Kind kind, int sizeKiB)
    {
        scratch.emplace(kind, tree.path("mnt"), sizeKiB);
        if (!scratch->mounted()) {
            GTEST_SKIP() << scratch->problem();
        }
    }

    // The order of these members matters. The tree comes first because the variables take paths
    // from it, and the trash last, so that it is constructed with the environment already set.
    // Destruction runs the other way, so the mount object goes before the tree it sits in.
    TempTree tree;
    ScopedVariable home{"HOME", tree.path("home").c_str()};
    ScopedVariable dataHome{"XDG_DATA_HOME", tree.path("data").c_str()};
    // The sign is the POSIX one, where minus means east of UTC. A record written in UTC by mistake
    // would be read back 19800 seconds too early and fall before the recorded start of the test.
    ScopedVariable zone{"TZ", "IST-5:30"};
    std::optional<ScratchMount> scratch;
    FreedesktopTrash trash;
};

// `name` is the file name as it is on disk, `encoded` the form it must have at the end of the
// record's Path line.
struct NameCase {
    const char* label;
    const char* name;
    const char* encoded;
};

// googletest finds this overload by the argument's type and prints the label in its messages
// instead of the raw bytes of the row. The other row types have one for the same reason.
void PrintTo(const NameCase& row, std::ostream* out)
{
    *out << row.label;
}

class HomeTrash : public TrashTest, public testing::WithParamInterface<NameCase> {};

TEST_P(HomeTrash, HardLinksTheVersionAndRecordsWhereItCameFromAndWhen)
{
    const std::string name = GetParam().name;
    tree.writeFile("B/" + name, "old version");
    // Taken before keep() so that the recorded date, which has whole seconds, must lie between
    // this and the time after the call, both ends included.
    const std::time_t before = std::time(nullptr);

    const KeptVersion kept = keep("B", name);

    EXPECT_EQ(kept.step, KeptVersion::Step::Linked);
    EXPECT_EQ(kept.name, name);
    EXPECT_TRUE(SameFile(tree.path("B/" + name), tree.path("data/Trash/files/" + name)));
    const TrashInfo info = readInfo("data/Trash", name);
    EXPECT_EQ(info.header, "[Trash Info]");
    // The folder part is expected unchanged, so slashes must stay as they are, and the temporary
    // folder's own path must need no encoding for this to hold.
    EXPECT_EQ(info.path, tree.path("B/") + GetParam().encoded);
    EXPECT_EQ(PercentDecoded(info.path), tree.path("B/" + name));
    EXPECT_GE(LocalTimeOf(info.deletionDate), before);
    EXPECT_LE(LocalTimeOf(info.deletionDate), std::time(nullptr));
    // The test makes none of these folders itself. The mask 07777 also covers the setuid, setgid
    // and sticky bits, so the mode must be exactly 0700.
    for (const char* folder : {"data", "data/Trash", "data/Trash/files", "data/Trash/info"}) {
        EXPECT_EQ(LinkStatus(tree.path(folder)).st_mode & 07777, 0700u) << folder;
    }
}

// é is two bytes in UTF-8, so it becomes two escapes, %C3%A9. The percent sign has to be escaped
// as well, as %25, or a reader could take it for the start of an escape.
INSTANTIATE_TEST_SUITE_P(Names, HomeTrash,
                         testing::Values(NameCase{"Plain", "doc.txt", "doc.txt"},
                                         NameCase{"Spaces", "my doc.txt", "my%20doc.txt"},
                                         NameCase{"NonAscii", "été.txt", "%C3%A9t%C3%A9.txt"},
                                         NameCase{"PercentSign", "100%.txt", "100%25.txt"}),
                         [](const auto& info) { return info.param.label; });

TEST_F(TrashTest, KeepsASymbolicLinkAsTheLink)
{
    tree.build({"B/"});
    // The target is never created, so following the link at any step would fail instead of quietly
    // keeping another file.
    ASSERT_EQ(symlink("../elsewhere", tree.path("B/link").c_str()), 0);

    keep("B", "link");

    EXPECT_TRUE(S_ISLNK(LinkStatus(tree.path("data/Trash/files/link")).st_mode));
    EXPECT_TRUE(SameFile(tree.path("B/link"), tree.path("data/Trash/files/link")));
}

// The name doc.txt is already taken in the trash, so keep() must pick another one; forget() must
// then remove that pair and not the one named after the original file.
TEST_F(TrashTest, ForgetRemovesOnlyWhatKeepMade)
{
    tree.writeFile("data/Trash/files/doc.txt", "earlier version");
    tree.writeFile("data/Trash/info/doc.txt.trashinfo", "[Trash Info]\nPath=/doc.txt\n");
    tree.writeFile("B/doc.txt", "old version");
    // Taken after the setup and before keep(), so the earlier entry is part of the comparison.
    const auto trashBefore = contents("data/Trash");

    trash.forget(keep("B", "doc.txt"));

    EXPECT_EQ(contents("data/Trash"), trashBefore);
    EXPECT_EQ(tree.readFile("B/doc.txt"), "old version");
}

// Declared early because the rows point to member functions of this class, while the class itself
// takes the row type as its parameter.
class NameTaken;

// A member function pointer, not a plain one, because each way of taking the name needs the
// fixture's tree and one of them needs keep().
struct Taken {
    const char* label;
    void (NameTaken::*takeName)();
};

void PrintTo(const Taken& row, std::ostream* out)
{
    *out << row.label;
}

class NameTaken : public TrashTest, public testing::WithParamInterface<Taken> {
public:
    void byAnEarlierKeptVersion()
    {
        tree.writeFile("B/doc.txt", "earlier version");
        keep("B", "doc.txt");
        tree.writeFile("B/doc.txt.new", "old version");
        // The trash holds a hard link to the earlier file, so writing into B/doc.txt in place
        // could change the kept version too. The rename gives the name a new inode and leaves the
        // kept one alone.
        ASSERT_EQ(rename(tree.path("B/doc.txt.new").c_str(), tree.path("B/doc.txt").c_str()), 0);
    }
    // This and the next method take one half of a pair each: a name counts as free only when
    // neither the file nor its record exists.
    void byAFileWithoutInfo() { tree.writeFile("data/Trash/files/doc.txt", "someone's"); }
    void byAnInfoWithoutFile() { tree.writeFile("data/Trash/info/doc.txt.trashinfo", "someone's"); }
};

TEST_P(NameTaken, KeepsTheNewVersionUnderAnotherNameAndLeavesTheTakenOneAlone)
{
    // The first row writes over this with an earlier version and then renames a new file into
    // place, so B/doc.txt holds "old version" in every row when keep() is called.
    tree.writeFile("B/doc.txt", "old version");
    (this->*GetParam().takeName)();
    const auto trashBefore = contents("data/Trash");

    const KeptVersion kept = keep("B", "doc.txt");

    // The number goes before the extension, so doc.txt becomes doc.2.txt and keeps its type for
    // programs that go by the ending.
    EXPECT_EQ(kept.name, "doc.2.txt");
    auto trashAfter = contents("data/Trash");
    for (const auto& [entry, content] : trashBefore) {
        EXPECT_EQ(trashAfter[entry], content) << entry;
    }
    EXPECT_TRUE(SameFile(tree.path("B/doc.txt"), tree.path("data/Trash/files/doc.2.txt")));
    EXPECT_EQ(tree.readFile("B/doc.txt"), "old version");
    // Although the kept name has changed, the record must still lead back to the original one.
    EXPECT_EQ(PercentDecoded(readInfo("data/Trash", "doc.2.txt").path), tree.path("B/doc.txt"));
}

INSTANTIATE_TEST_SUITE_P(Trash, NameTaken,
                         testing::Values(Taken{"ByAnEarlierKeptVersion", &NameTaken::byAnEarlierKeptVersion},
                                         Taken{"ByAFileWithoutInfo", &NameTaken::byAFileWithoutInfo},
                                         Taken{"ByAnInfoWithoutFile", &NameTaken::byAnInfoWithoutFile}),
                         [](const auto& info) { return info.param.label; });

// The file system at mnt/ is not the home trash's: versions go to the trash at its top.
class TopTrash : public TrashTest {
protected:
    // 1024 KiB is enough for these small files and lets FillUp() use up the space within 256
    // blocks of 4096 bytes.
    void SetUp() override { mount(ScratchMount::Kind::Tmpfs, 1024); }
};

// One state of the top of a mount and the trash expected for it. With uid 1000, ".Trash-" gives
// ".Trash-1000" beside the other folders, and ".Trash/" gives "1000" inside the shared one.
struct TopCase {
    const char* label;
    void (*prepareTop)(const std::string& top);
    const char* trashFolder; // followed by the uid
};

void PrintTo(const TopCase& row, std::ostream* out)
{
    *out << row.label;
}

class TopTrashChoice : public TopTrash, public testing::WithParamInterface<TopCase> {};

TEST_P(TopTrashChoice, KeepsTheVersionWithItsPathBelowTheMountPoint)
{
    GetParam().prepareTop(tree.path("mnt"));
    tree.writeFile("mnt/sub/dir/doc.txt", "old version");
    const std::string trashFolder = std::string("mnt/") + GetParam().trashFolder + Uid();

    const KeptVersion kept = keep("mnt/sub/dir", "doc.txt");

    EXPECT_EQ(kept.step, KeptVersion::Step::Linked);
    EXPECT_TRUE(SameFile(tree.path("mnt/sub/dir/doc.txt"), tree.path(trashFolder + "/files/doc.txt")));
    // The path is relative to the top of the mount, so the record stays right when the drive is
    // mounted somewhere else.
    EXPECT_EQ(readInfo(trashFolder, "doc.txt").path, "sub/dir/doc.txt");
    EXPECT_EQ(LinkStatus(tree.path(trashFolder)).st_mode & 07777, 0700u);
    // The version must not reach the home trash, and that trash must not even be made.
    EXPECT_FALSE(tree.exists("data/Trash"));
}

// Sets the mode in a second step because mkdir applies the umask: with 022, a requested 0777 would
// become 0755. chmod sets exactly the bits the row needs.
void MakeSharedTrash(const std::string& top, mode_t mode)
{
    ASSERT_EQ(mkdir((top + "/.Trash").c_str(), 0700), 0);
    ASSERT_EQ(chmod((top + "/.Trash").c_str(), mode), 0);
}

// The shared .Trash is chosen only when it is a real, sticky folder in which the user's own folder
// can be used. Each of the other rows breaks one of these conditions and expects the private
// .Trash-uid instead.
INSTANTIATE_TEST_SUITE_P(Tops, TopTrashChoice,
                         testing::Values(TopCase{"WithoutSharedTrash", [](const std::string&) {}, ".Trash-"},
                                         TopCase{"WithStickySharedTrash",
                                                 [](const std::string& top) { MakeSharedTrash(top, 01777); },
                                                 ".Trash/"},
                                         TopCase{"WithSharedTrashNotSticky",
                                                 [](const std::string& top) { MakeSharedTrash(top, 0777); }, ".Trash-"},
                                         TopCase{"WithSharedTrashThatIsALink",
                                                 [](const std::string& top) {
                                                     ASSERT_EQ(mkdir((top + "/real").c_str(), 01777), 0);
                                                     // The target gets the mode of a good shared trash,
                                                     // so that being a link is the one thing that rules
                                                     // it out.
                                                     ASSERT_EQ(chmod((top + "/real").c_str(), 01777), 0);
                                                     ASSERT_EQ(symlink("real", (top + "/.Trash").c_str()), 0);
                                                 },
                                                 ".Trash-"},
                                         TopCase{"WithSharedTrashHoldingAnotherUsersFolder",
                                                 [](const std::string& top) {
                                                     MakeSharedTrash(top, 01777);
                                                     const std::string ours = top + "/.Trash/" + Uid();
                                                     ASSERT_EQ(mkdir(ours.c_str(), 0700), 0);
                                                     // The folder carries the user's id as its name but
                                                     // belongs to someone else, so the name alone must
                                                     // not decide.
                                                     ASSERT_EQ(chown(ours.c_str(), 12345, 12345), 0);
                                                 },
                                                 ".Trash-"}),
                         [](const auto& info) { return info.param.label; });

// 25 levels of 201 characters add 5025 to the path, more than Linux's PATH_MAX of 4096. System
// calls refuse a path that long, so keep() has to find the mount point without passing the whole
// path to one.
TEST_F(TopTrash, FindsTheMountPointOfAFolderDeeperThanPathMax)
{
    const std::string folderName(200, 'f');
    std::string absolute = tree.path("mnt");
    std::string below;
    auto folder = std::make_unique<FileDescriptor>(open(absolute.c_str(), O_RDONLY | O_DIRECTORY));
    for (int depth = 0; depth < 25; ++depth) {
        ASSERT_EQ(mkdirat(folder->get(), folderName.c_str(), 0755), 0);
        // The next folder is opened through the current one before the assignment replaces it, so
        // each call handles a single 200 character name and no long path.
        folder = std::make_unique<FileDescriptor>(openat(folder->get(), folderName.c_str(), O_RDONLY | O_DIRECTORY));
        absolute += "/" + folderName;
        below += folderName + "/";
    }
    // Guards the premise: without it the test would pass for nothing if the depth or the name
    // length were reduced.
    ASSERT_GT(absolute.size(), std::size_t{PATH_MAX});
    const FileDescriptor file(openat(folder->get(), "doc.txt", O_WRONLY | O_CREAT | O_EXCL, 0644));
    ASSERT_TRUE(file.isOpen());

    // Calls the trash directly, because the keep() helper opens the folder by its full path, which
    // fails at this length.
    const KeptVersion kept = trash.keep(folder->get(), "doc.txt", absolute + "/doc.txt");

    EXPECT_EQ(kept.step, KeptVersion::Step::Linked);
    EXPECT_TRUE(tree.exists("mnt/.Trash-" + Uid() + "/files/doc.txt"));
    EXPECT_EQ(readInfo("mnt/.Trash-" + Uid(), "doc.txt").path, below + "doc.txt");
}

TEST_F(TopTrash, RecordsTheRealFoldersWhenTheGivenPathGoesThroughALink)
{
    tree.writeFile("mnt/real/sub/doc.txt", "old version");
    // The link lies outside the mount, so the given path link/sub/doc.txt does not show that the
    // file is below mnt. The record must name real/sub/doc.txt, which can be found from the top of
    // the mount.
    ASSERT_EQ(symlink(tree.path("mnt/real").c_str(), tree.path("link").c_str()), 0);

    keep("link/sub", "doc.txt");

    EXPECT_EQ(readInfo("mnt/.Trash-" + Uid(), "doc.txt").path, "real/sub/doc.txt");
}

// What the user is told to look into: each trash once, once a version is its for good, named by its drive.
TEST_F(TopTrash, NamesTheTrashesThatHoldVersionsForGood)
{
    tree.writeFile("B/home.txt", "old version");
    for (const char* name : {"put-back.txt", "one.txt", "two.txt"}) {
        tree.writeFile(std::string("mnt/sub/") + name, "old version");
    }

    trash.forget(keep("mnt/sub", "put-back.txt"));
    // keep() alone does not count as use of a trash; settled() does, and a forgotten version never
    // gets there.
    EXPECT_EQ(trash.used(), std::vector<TrashUsed>{}) << "a version put back is in no trash";
    trash.settled(keep("mnt/sub", "one.txt"));
    trash.settled(keep("B", "home.txt"));
    // A second version in the same trash must not add a second entry, and the list keeps the order
    // of first use: mnt before home.
    trash.settled(keep("mnt/sub", "two.txt"));

    // The expected paths are canonical because the temporary folder may itself be reached through
    // a link.
    const std::string top = std::filesystem::canonical(tree.path("mnt")).string();
    EXPECT_EQ(trash.used(),
              (std::vector<TrashUsed>{
                  {TrashUsed::Drive::Fixed, "mnt", top + "/.Trash-" + Uid() + "/files"},
                  {TrashUsed::Drive::Home, "", std::filesystem::canonical(tree.path("data/Trash/files")).string()}}));
}

// vfat has no hard links: the version is only recorded, and moved in just before it is replaced.
class VfatTrash : public TrashTest {
protected:
    void SetUp() override
    {
        mount(ScratchMount::Kind::VfatImage, 1024);
        // A skip inside mount() does not end this method. Without the check the file would be
        // written into the plain folder beneath the missing mount.
        if (!IsSkipped()) {
            tree.writeFile("mnt/sub/doc.txt", "old version");
        }
    }

    std::string trashFolder() const { return "mnt/.Trash-" + Uid(); }
};

TEST_F(VfatTrash, RecordsTheVersionThenMovesItIn)
{
    KeptVersion kept = keep("mnt/sub", "doc.txt");

    EXPECT_EQ(kept.step, KeptVersion::Step::RecordedOnly);
    EXPECT_EQ(readInfo(trashFolder(), "doc.txt").path, "sub/doc.txt");
    // keep() has reserved the name through its record, but the file is still only at its own
    // place.
    EXPECT_EQ(tree.listing(trashFolder() + "/files"), Lines{});
    EXPECT_EQ(tree.readFile("mnt/sub/doc.txt"), "old version");

    const FileDescriptor folder = openFolder("mnt/sub");
    // Works on the KeptVersion from keep(), which ties the move to the name already recorded. From
    // here on the trash holds the only copy.
    trash.moveIn(folder.get(), "doc.txt", kept);

    EXPECT_EQ(tree.readFile(trashFolder() + "/files/doc.txt"), "old version");
    EXPECT_FALSE(tree.exists("mnt/sub/doc.txt"));
    // After the move, forget() must leave both file and record: removing them would now lose the
    // version, not just a second name of it.
    trash.forget(kept);
    EXPECT_TRUE(tree.exists(trashFolder() + "/files/doc.txt"));
    EXPECT_TRUE(tree.exists(trashFolder() + "/info/doc.txt.trashinfo"));
}

TEST_F(VfatTrash, ForgetRemovesTheRecord)
{
    trash.forget(keep("mnt/sub", "doc.txt"));

    // The record is gone, but the folders made for it stay for later versions.
    EXPECT_EQ(tree.listing(trashFolder()), (Lines{"files/", "info/"}));
    EXPECT_EQ(tree.readFile("mnt/sub/doc.txt"), "old version");
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Writes until write() returns zero or an error. A short write still counts as progress, so the
// loop ends when not one more byte fits. The filler stays in place, and the btrfs test later cuts
// it down to free a known amount.
void FillUp(const std::string& top)
{
    const FileDescriptor filler(open((top + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    const std::string block(4096, 'x');
    while (write(filler.get(), block.data(), block.size()) > 0) {
    }
}

// Takes an absolute top, as the row functions have no fixture to ask for paths.
std::string OwnTrash(const std::string& top)
{
    return top + "/.Trash-" + Uid();
}

// One way of spoiling the trash and the exact error text that keep() must then give.
struct Failure {
    const char* label;
    void (*spoil)(const std::string& top);
    const char* reason;
    // Root passes permission checks, so a folder that cannot be written to is only an obstacle
    // when the attempt runs as nobody.
    bool asNobody = false;
    bool leavesEmptyTrash = false; // the trash itself could be made; only the version could not be kept
};

void PrintTo(const Failure& row, std::ostream* out)
{
    *out << row.label;
}

class KeepFailure : public TopTrash, public testing::WithParamInterface<Failure> {};

TEST_P(KeepFailure, SaysWhyAndLeavesNothingBehind)
{
    tree.writeFile("mnt/sub/doc.txt", "old version");
    GetParam().spoil(tree.path("mnt"));
    // Listed after the spoiling, so whatever that made is expected and only the leftovers of
    // keep() make a difference.
    Lines expected = tree.listing("mnt");

    EXPECT_EQ(keepFailure("mnt/sub", "doc.txt", GetParam().asNobody), GetParam().reason);

    if (GetParam().leavesEmptyTrash) {
        const std::string trashFolder = ".Trash-" + Uid() + "/";
        expected.insert(expected.end(), {trashFolder, trashFolder + "files/", trashFolder + "info/"});
        // The listings are compared in order, so the added entries have to be sorted in among the
        // others.
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(tree.listing("mnt"), expected);
    EXPECT_EQ(tree.readFile("mnt/sub/doc.txt"), "old version");
}

INSTANTIATE_TEST_SUITE_P(
    SpoiltTrashes, KeepFailure,
    testing::Values(Failure{"TrashFolderIsAFile", [](const std::string& top) { WriteFile(OwnTrash(top), "a file"); },
                            "Not a directory"},
                    Failure{"TrashFolderIsALink",
                            [](const std::string& top) {
                                ASSERT_EQ(mkdir((top + "/elsewhere").c_str(), 0700), 0);
                                // The link leads to a folder that would do as a trash, yet keep()
                                // must refuse it, since the link itself is not a folder.
                                ASSERT_EQ(symlink("elsewhere", OwnTrash(top).c_str()), 0);
                            },
                            "Not a directory"},
                    Failure{"InfoFolderIsAFile",
                            [](const std::string& top) {
                                ASSERT_EQ(mkdir(OwnTrash(top).c_str(), 0700), 0);
                                // The listing must come out unchanged, so a files/ folder may not
                                // be left beside the unusable info either.
                                WriteFile(OwnTrash(top) + "/info", "a file");
                            },
                            "Not a directory"},
                    Failure{"TrashFolderOfAnotherUser",
                            [](const std::string& top) {
                                ASSERT_EQ(mkdir(OwnTrash(top).c_str(), 0700), 0);
                                ASSERT_EQ(chown(OwnTrash(top).c_str(), 12345, 12345), 0);
                            },
                            "Permission denied"},
                    Failure{"TopNotWritableByTheUser",
                            [](const std::string& top) {
                                // Let nobody reach the data folder's place, as a user reaches their own.
                                ASSERT_EQ(chmod(std::filesystem::path(top).parent_path().c_str(), 0755), 0);
                            },
                            "Permission denied", true},
                    Failure{"FileSystemFull", FillUp, "No space left on device", false, true}),
    [](const auto& info) { return info.param.label; });

// A bind mount shows a folder of the home trash's file system at a mount of its own: no hard link reaches the
// home trash from there (EXDEV), so its versions go to the trash at the bind mount's top.
TEST_F(TrashTest, KeepsAVersionReachedThroughABindMountAtTheTopOfThatMount)
{
    tree.writeFile("real/sub/doc.txt", "old version");
    // Two paths instead of a kind and a size make a bind mount, showing the first folder at the
    // second.
    scratch.emplace(tree.path("real"), tree.path("bound"));
    if (!scratch->mounted()) {
        GTEST_SKIP() << scratch->problem();
    }
    const std::string trashFolder = "bound/.Trash-" + Uid();

    const KeptVersion kept = keep("bound/sub", "doc.txt");

    EXPECT_EQ(kept.step, KeptVersion::Step::Linked);
    EXPECT_TRUE(SameFile(tree.path("bound/sub/doc.txt"), tree.path(trashFolder + "/files/doc.txt")));
    EXPECT_EQ(readInfo(trashFolder, "doc.txt").path, "sub/doc.txt");
    // Both sides of a bind mount report the same device number, so comparing st_dev alone would
    // wrongly pick the home trash here.
    EXPECT_FALSE(tree.exists("data/Trash"));
    expectListed({tree.path("bound/sub/doc.txt")});
}

// utimensat takes the access time first and the modification time second. With AT_SYMLINK_NOFOLLOW
// a link gets the times itself, which the symbolic link test relies on.
void SetTimes(const std::string& path, FileTime access, FileTime write)
{
    const timespec times[2] = {TimespecOf(access), TimespecOf(write)};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

bool SameTime(const timespec& a, const FileTime& b)
{
    return FileTimeOf(a) == b;
}

// mnt/vol is a btrfs subvolume, not a mount point: its versions go to the trash at the top of the mount, where
// trash-list and file managers look. No hard link crosses subvolumes: the version is cloned there, or copied
// where btrfs cannot clone it (a file without copy-on-write into a folder with it).
class BtrfsSubvolume : public TrashTest {
protected:
    void SetUp() override
    {
        // 114688 KiB is 112 MiB; btrfs cannot be made on an image as small as the 1024 KiB that
        // the other fixtures use.
        mount(ScratchMount::Kind::BtrfsImage, 114688);
        if (!IsSkipped()) {
            const CommandResult made = RunCommand("btrfs subvolume create '" + tree.path("mnt/vol") + "'");
            ASSERT_EQ(made.status, 0) << made.output;
        }
    }

    // Files made in the subvolume from now on have no copy-on-write.
    void refuseClones() const
    {
        // New files take the attribute from their folder, while existing ones keep what they have,
        // so this must run before the test writes its file.
        const CommandResult set = RunCommand("chattr +C '" + tree.path("mnt/vol") + "'");
        ASSERT_EQ(set.status, 0) << set.output;
    }

    std::string trashFolder() const { return "mnt/.Trash-" + Uid(); }
};

struct SubvolumeCase {
    const char* label;
    bool clonable;
};

void PrintTo(const SubvolumeCase& row, std::ostream* out)
{
    *out << row.label;
}

class BtrfsSubvolumeVersion : public BtrfsSubvolume, public testing::WithParamInterface<SubvolumeCase> {};

TEST_P(BtrfsSubvolumeVersion, IsKeptWithItsTimesAndPermissionsAtTheTopOfTheMount)
{
    if (!GetParam().clonable) {
        refuseClones();
    }
    tree.writeFile("mnt/vol/sub/doc.txt", "old version");
    // 0640 is not the mode a new file usually gets, so a copy that kept its default mode would be
    // noticed.
    ASSERT_EQ(chmod(tree.path("mnt/vol/sub/doc.txt").c_str(), 0640), 0);
    // Set after the writing, which would move the modification time. The two times differ, so a
    // copy that swapped them would fail.
    SetTimes(tree.path("mnt/vol/sub/doc.txt"), LocalTime(2021, 3, 4, 5, 6, 7, 800),
             LocalTime(2020, 1, 2, 3, 4, 5, 600));
    const std::string copy = trashFolder() + "/files/doc.txt";

    const KeptVersion kept = keep("mnt/vol/sub", "doc.txt");

    // The step is the same for a clone and for a plain copy, so both rows share all the checks.
    EXPECT_EQ(kept.step, KeptVersion::Step::Copied);
    const struct stat status = LinkStatus(tree.path(copy)); // before a read moves its access time
    EXPECT_EQ(tree.readFile(copy), "old version");
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(SameTime(status.st_mtim, LocalTime(2020, 1, 2, 3, 4, 5, 600)));
    EXPECT_TRUE(SameTime(status.st_atim, LocalTime(2021, 3, 4, 5, 6, 7, 800)));
    EXPECT_EQ(readInfo(trashFolder(), "doc.txt").path, "vol/sub/doc.txt");
    EXPECT_EQ(tree.readFile("mnt/vol/sub/doc.txt"), "old version");
    expectListed({tree.path("mnt/vol/sub/doc.txt")});

    // The copy is a file of its own, so forgetting it must delete its data and leave the original
    // untouched.
    trash.forget(kept);

    EXPECT_EQ(tree.listing(trashFolder()), (Lines{"files/", "info/"}));
    EXPECT_EQ(tree.readFile("mnt/vol/sub/doc.txt"), "old version");
}

INSTANTIATE_TEST_SUITE_P(Copies, BtrfsSubvolumeVersion,
                         testing::Values(SubvolumeCase{"Cloned", true},
                                         SubvolumeCase{"CopiedWhereNoCloneCanBeMade", false}),
                         [](const auto& info) { return info.param.label; });

TEST_F(BtrfsSubvolume, KeepsASymbolicLinkAsTheLink)
{
    tree.build({"mnt/vol/sub/"});
    ASSERT_EQ(symlink("../elsewhere", tree.path("mnt/vol/sub/link").c_str()), 0);
    SetTimes(tree.path("mnt/vol/sub/link"), LocalTime(2021, 3, 4), LocalTime(2020, 1, 2));

    EXPECT_EQ(keep("mnt/vol/sub", "link").step, KeptVersion::Step::Copied);

    const std::string copy = tree.path(trashFolder() + "/files/link");
    EXPECT_TRUE(S_ISLNK(LinkStatus(copy).st_mode));
    // The target is compared as text, since a relative target copied to another folder must not be
    // rewritten.
    EXPECT_EQ(std::filesystem::read_symlink(copy), "../elsewhere");
    EXPECT_TRUE(SameTime(LinkStatus(copy).st_mtim, LocalTime(2020, 1, 2)));
    expectListed({tree.path("mnt/vol/sub/link")});
}

TEST_F(BtrfsSubvolume, NoRoomForTheCopyIsTheReasonAndLeavesNothingInTheTrash)
{
    refuseClones();
    // 8 MiB, well above the 2 MiB that are freed below, so the copy has to run out of space
    // partway.
    const std::string content(8 << 20, 'v');
    tree.writeFile("mnt/vol/doc.txt", content);
    FillUp(tree.path("mnt"));
    // Room for the trash's folders and its record, not for the copy.
    const FileDescriptor top = openFolder("mnt");
    // Has the file system write out and commit what is pending, so the space is really used before
    // some of it is given back.
    ASSERT_EQ(syncfs(top.get()), 0);
    ASSERT_EQ(truncate(tree.path("mnt/filler").c_str(), LinkStatus(tree.path("mnt/filler")).st_size - (2 << 20)), 0);
    // btrfs hands out freed space again only after a commit; without this the truncation might not
    // yet give room even for the trash's folders.
    ASSERT_EQ(syncfs(top.get()), 0);

    EXPECT_EQ(keepFailure("mnt/vol", "doc.txt"), "No space left on device");

    // Neither the part of the copy already written nor its record may remain.
    EXPECT_EQ(tree.listing(trashFolder()), (Lines{"files/", "info/"}));
    EXPECT_EQ(tree.readFile("mnt/vol/doc.txt"), content);
}

// As root, a version of another user's file goes to that user's trash, made as that user and theirs alone, where
// their own trash-list finds it. The user nobody has no home: the trash at the top of the mount.
constexpr uid_t Nobody = 65534;

// The group is checked as well as the user, since files made by root after changing only the user
// id would keep root's group.
void ExpectOwnedByNobody(const std::string& path, mode_t mode)
{
    const struct stat status = LinkStatus(path);
    EXPECT_EQ(status.st_uid, Nobody) << path;
    EXPECT_EQ(status.st_gid, Nobody) << path;
    EXPECT_EQ(status.st_mode & 07777, mode) << path;
}

class OwnersTopTrash : public TopTrash, public testing::WithParamInterface<TopCase> {
protected:
    void SetUp() override
    {
        // Giving a file to another user and then acting as that user both need root.
        if (geteuid() != 0) {
            GTEST_SKIP() << "only root replaces another user's file";
        }
        TopTrash::SetUp();
        // Let the user reach the mount, for their trash-list.
        ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
    }
};

TEST_P(OwnersTopTrash, IsMadeAsTheOwnerAndListedByThem)
{
    GetParam().prepareTop(tree.path("mnt"));
    tree.writeFile("mnt/sub/doc.txt", "old version");
    ASSERT_EQ(chown(tree.path("mnt/sub/doc.txt").c_str(), Nobody, Nobody), 0);
    // Named after the owner of the file, not after Uid(), which is root's here.
    const std::string trashFolder = std::string("mnt/") + GetParam().trashFolder + std::to_string(Nobody);

    const KeptVersion kept = keep("mnt/sub", "doc.txt");

    EXPECT_EQ(kept.step, KeptVersion::Step::Linked);
    EXPECT_TRUE(SameFile(tree.path("mnt/sub/doc.txt"), tree.path(trashFolder + "/files/doc.txt")));
    // The empty string stands for the trash folder itself.
    for (const char* folder : {"", "/files", "/info"}) {
        ExpectOwnedByNobody(tree.path(trashFolder + folder), 0700);
    }
    ExpectOwnedByNobody(tree.path(trashFolder + "/info/doc.txt.trashinfo"), 0600);
    EXPECT_EQ(readInfo(trashFolder, "doc.txt").path, "sub/doc.txt");
    // A trash named after uid 0 would show that the version was kept as root, where the owner
    // could not reach it.
    EXPECT_FALSE(tree.exists("mnt/.Trash-0"));
    EXPECT_FALSE(tree.exists("data/Trash"));
    const auto listed = TrashListed(tree.path("nobody-data"), tree.path(), Nobody);
    if (!listed) {
        // Comes after the other checks on purpose: failures recorded before a skip still make the
        // test fail.
        GTEST_SKIP() << TrashListMissing;
    }
    EXPECT_EQ(*listed, Lines{tree.path("mnt/sub/doc.txt")});
}

INSTANTIATE_TEST_SUITE_P(Tops, OwnersTopTrash,
                         testing::Values(TopCase{"WithoutSharedTrash", [](const std::string&) {}, ".Trash-"},
                                         TopCase{"WithStickySharedTrash",
                                                 [](const std::string& top) { MakeSharedTrash(top, 01777); },
                                                 ".Trash/"}),
                         [](const auto& info) { return info.param.label; });

// A $topdir/.Trash-$uid that the owner turned into a link leads nowhere: not followed, nothing made.
TEST_F(TopTrash, AnOwnersTrashThatIsALinkIsRefused)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root replaces another user's file";
    }
    tree.writeFile("mnt/sub/doc.txt", "old version");
    ASSERT_EQ(chown(tree.path("mnt/sub/doc.txt").c_str(), Nobody, Nobody), 0);
    // Only root may enter this folder, so a version found in it would prove that root had followed
    // the user's link.
    ASSERT_EQ(mkdir(tree.path("mnt/rootonly").c_str(), 0700), 0);
    const std::string link = tree.path("mnt/.Trash-" + std::to_string(Nobody));
    ASSERT_EQ(symlink(tree.path("mnt/rootonly").c_str(), link.c_str()), 0);
    // lchown changes the link itself. The trash must look like the owner's own work, so that its
    // owner is not the reason for the refusal.
    ASSERT_EQ(lchown(link.c_str(), Nobody, Nobody), 0);

    EXPECT_EQ(keepFailure("mnt/sub", "doc.txt"), "Not a directory");

    EXPECT_EQ(tree.listing("mnt/rootonly"), Lines{});
    EXPECT_EQ(tree.readFile("mnt/sub/doc.txt"), "old version");
}

// A system user whose home folder exists; a tmpfs is mounted over it in a mount namespace of a child process
// only, so that it can be the user's own without a change to the system.
struct stat HomeUser(std::string& home)
{
    // Serves only to carry the uid and gid. When no name fits, `home` is left untouched, and the
    // caller detects that by finding it empty.
    struct stat user {};
    for (const char* name : {"backup", "mail", "news", "www-data"}) {
        const passwd* entry = getpwnam(name);
        struct stat folder {};
        if (entry != nullptr && entry->pw_dir[0] == '/' && stat(entry->pw_dir, &folder) == 0 &&
            S_ISDIR(folder.st_mode)) {
            home = entry->pw_dir;
            user.st_uid = entry->pw_uid;
            user.st_gid = entry->pw_gid;
            return user;
        }
    }
    return user;
}

// Runs `body` in a child process with a fresh tmpfs over `home`, owned by the user.
template <typename Body> void WithHomeMounted(const std::string& home, const struct stat& user, Body body)
{
    // The options make the root of the tmpfs belong to the user: a uid and gid of 8 give
    // "mode=0755,uid=8,gid=8".
    InOwnMountNamespace(home, "mode=0755,uid=" + std::to_string(user.st_uid) + ",gid=" + std::to_string(user.st_gid),
                        body);
}

class OwnersHomeTrash : public TrashTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "only root replaces another user's file";
        }
        user = HomeUser(home);
        if (home.empty()) {
            GTEST_SKIP() << "no system user with an existing home folder";
        }
    }

    // The user's file at HOME/B/doc.txt, and the folder there that holds it.
    FileDescriptor usersFile() const
    {
        // Call this only inside WithHomeMounted(); outside it the folder and file would be made in
        // the real home of a system user.
        EXPECT_EQ(mkdir((home + "/B").c_str(), 0755), 0);
        // The temporary stream is destroyed at the end of the statement, so the content is written
        // out before the owner changes.
        std::ofstream(home + "/B/doc.txt") << "old version";
        EXPECT_EQ(chown((home + "/B/doc.txt").c_str(), user.st_uid, user.st_gid), 0);
        return FileDescriptor(open((home + "/B").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }

    // Hides the base fixture's variable of the same name, which still sets HOME for the test
    // process. This is the path of the other user's home.
    std::string home;
    struct stat user {};
};

TEST_F(OwnersHomeTrash, IsInTheOwnersHomeMadeAsTheOwnerAndListedByThem)
{
    WithHomeMounted(home, user, [&] {
        const FileDescriptor folder = usersFile();

        // Calls the trash directly, as the keep() helper builds its paths inside the temporary
        // tree and this file lies outside it.
        const KeptVersion kept = trash.keep(folder.get(), "doc.txt", home + "/B/doc.txt");

        // The owner's default data folder, although XDG_DATA_HOME is set in this process: that
        // variable describes the user running the test, not the owner of the file.
        const std::string trashFolder = home + "/.local/share/Trash";
        EXPECT_EQ(kept.step, KeptVersion::Step::Linked);
        EXPECT_TRUE(SameFile(home + "/B/doc.txt", trashFolder + "/files/doc.txt"));
        // The tmpfs starts empty, so all of these were made by keep(), parents included, and each
        // must belong to the user and be closed to others.
        for (const std::string folder : {"/.local", "/.local/share", "/.local/share/Trash", "/.local/share/Trash/files",
                                         "/.local/share/Trash/info"}) {
            const struct stat status = LinkStatus(home + folder);
            EXPECT_EQ(status.st_uid, user.st_uid) << folder;
            EXPECT_EQ(status.st_gid, user.st_gid) << folder;
            EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
        }
        EXPECT_EQ(LinkStatus(trashFolder + "/info/doc.txt.trashinfo").st_uid, user.st_uid);
        EXPECT_EQ(LinkStatus(trashFolder + "/info/doc.txt.trashinfo").st_mode & 07777, 0600u);
        const auto listed = TrashListed(home + "/.local/share", home, user.st_uid);
        if (listed) {
            EXPECT_EQ(*listed, Lines{home + "/B/doc.txt"});
        }
    });
}

// The owner's links in their home lead where the owner may go, never where only root may.
TEST_F(OwnersHomeTrash, FollowsTheOwnersLinksOnlyAsTheOwner)
{
    tree.build({"rootonly/"});
    // Opens the way to the tree, so that the mode of rootonly is the one thing that stops the
    // owner.
    ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.path("rootonly").c_str(), 0700), 0);
    WithHomeMounted(home, user, [&] {
        const FileDescriptor folder = usersFile();
        // The link stands at the first folder on the way to the home trash. Root could go through
        // it and make the trash in rootonly; the owner cannot.
        ASSERT_EQ(symlink(tree.path("rootonly").c_str(), (home + "/.local").c_str()), 0);
        ASSERT_EQ(lchown((home + "/.local").c_str(), user.st_uid, user.st_gid), 0);

        try {
            trash.keep(folder.get(), "doc.txt", home + "/B/doc.txt");
            // Without this a keep() that succeeds would pass unnoticed, since the check of the
            // error sits in the handler.
            ADD_FAILURE() << "kept through a link to where only root may go";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::permission_denied);
        }

        EXPECT_EQ(tree.listing("rootonly"), Lines{});
        // A link count of 1 shows that no second name of the file was left anywhere, not just none
        // in rootonly.
        EXPECT_EQ(LinkStatus(home + "/B/doc.txt").st_nlink, 1u);
    });
}

} // namespace
