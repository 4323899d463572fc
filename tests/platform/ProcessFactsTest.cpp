/*
 * Checks how processes are judged on Linux, in two ways. CouldUse gets made-up credentials and a
 * hand-filled stat, so its cases need neither root nor other users. The questions about
 * credentials, start time and locks are put to the running test process, with real files and a
 * real flock.
 */
#include "platform/linux/ProcessFacts.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Access {
    const char* what;
    // User, group, then the further groups the process is in.
    Credentials who;
    mode_t mode; // of a folder of user 1000, group 100
    // False asks about reading.
    bool writes;
    bool allowed;
};

class FolderAccess : public testing::TestWithParam<Access> {};

} // namespace

// The bits of the owner, else of the group (the process's own or one it is in), else of the others;
// searching is needed as well.
TEST_P(FolderAccess, FollowsTheBitsThatApplyToTheProcess)
{
    struct stat folder {};
    folder.st_uid = 1000;
    folder.st_gid = 100;
    folder.st_mode = S_IFDIR | GetParam().mode;

    EXPECT_EQ(CouldUse(GetParam().who, folder, GetParam().writes), GetParam().allowed);
}

// The first class that matches decides alone. With 0577 the owner has r-x and is refused writing,
// although group and others have rwx; with 0757 the same happens to the group. Root passes even
// with 0000.
INSTANTIATE_TEST_SUITE_P(Cases, FolderAccess,
                         testing::Values(Access{"OwnerWrites", {1000, 1000, {}}, 0700, true, true},
                                         Access{"OwnerWithoutWriteBit", {1000, 100, {}}, 0577, true, false},
                                         Access{"OwnerWithoutSearchBit", {1000, 1000, {}}, 0677, false, false},
                                         Access{"GroupOfTheProcess", {2000, 100, {}}, 0070, true, true},
                                         Access{"GroupItIsIn", {2000, 2000, {5, 100}}, 0050, false, true},
                                         Access{"GroupReadsOnly", {2000, 100, {}}, 0757, true, false},
                                         Access{"OtherWrites", {2000, 2000, {5}}, 0003, true, true},
                                         Access{"OtherReadsOnly", {65534, 65534, {}}, 0775, true, false},
                                         Access{"RootWhateverTheBits", {0, 0, {}}, 0000, true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ProcessFacts, TellsThisProcessAndTheLocksItHolds)
{
    TempTree tree;
    tree.build({"held", "free"});
    // Reading is enough: flock does not depend on the mode a file was opened with.
    const int held = open(tree.path("held").c_str(), O_RDONLY);
    const int free = open(tree.path("free").c_str(), O_RDONLY);
    struct stat heldStatus {};
    struct stat freeStatus {};
    ASSERT_EQ(fstat(held, &heldStatus), 0);
    ASSERT_EQ(fstat(free, &freeStatus), 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(HoldsFileLock(getpid(), heldStatus), true);
    EXPECT_EQ(HoldsFileLock(getpid(), freeStatus), false);
    // The file is locked, but not by the parent, so the answer has to depend on the process asked
    // about.
    EXPECT_EQ(HoldsFileLock(getppid(), heldStatus), false);
    const std::optional<Credentials> credentials = ProcessCredentials(getpid());
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->user, getuid());
    EXPECT_EQ(credentials->group, getgid());
    EXPECT_TRUE(ProcessStartTime(getpid()));
    EXPECT_EQ(ProcessStartTime(getpid()), ProcessStartTime(getpid()));

    // Unlocked while the descriptor is still open, so the next answer must follow the lock and not
    // the open file.
    flock(held, LOCK_UN);
    EXPECT_EQ(HoldsFileLock(getpid(), heldStatus), false);
    close(held);
    close(free);
}
