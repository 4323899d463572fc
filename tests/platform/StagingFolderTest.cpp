#include "platform/posix/StagingFolder.h"
#include "platform/posix/FileDescriptor.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>

namespace {

class StagingFolderTest : public testing::Test {
protected:
    std::string staging() const { return tree.path("top/.dossaro-staging"); }

    // Whether a descriptor of this process other than `except` is open on the staging folder.
    bool someoneElseHasItOpen(int except) const
    {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const auto target = std::filesystem::read_symlink(entry.path(), error);
            if (!error && target == staging() && entry.path().filename() != std::to_string(except)) {
                return true;
            }
        }
        return false;
    }

    TempTree tree;
    const FileDescriptor top = [this] {
        tree.build({"top/.dossaro-staging/"});
        return FileDescriptor(open(tree.path("top").c_str(), O_RDONLY | O_DIRECTORY));
    }();
};

// Another run removes the folder and a third makes it anew while this one waits for its lock: the folder
// this run stages in is the one at the name, whatever its link count says.
TEST_F(StagingFolderTest, FolderRemovedAndMadeAgainMeanwhileIsOpenedAgain)
{
    const FileDescriptor remover(open(staging().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(flock(remover.get(), LOCK_EX), 0);
    std::thread otherRuns([&] {
        while (!someoneElseHasItOpen(remover.get())) {
            std::this_thread::yield();
        }
        rmdir(staging().c_str());
        mkdir(staging().c_str(), 0700);
        flock(remover.get(), LOCK_UN);
    });

    const FileDescriptor opened(StagingFolder::open(top.get()));
    otherRuns.join();

    struct stat held {};
    struct stat named {};
    ASSERT_EQ(fstat(opened.get(), &held), 0);
    ASSERT_EQ(stat(staging().c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino);
}

TEST_F(StagingFolderTest, FolderHeldExclusivelyForeverIsAnErrorNotAnEndlessWait)
{
    const FileDescriptor stuck(open(staging().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(flock(stuck.get(), LOCK_EX), 0);

    try {
        StagingFolder::open(top.get());
        ADD_FAILURE() << "opened a folder another run holds";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EWOULDBLOCK);
    }
}

} // namespace
