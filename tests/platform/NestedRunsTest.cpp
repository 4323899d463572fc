#include "engine/DryRunFileServices.h"
#include "platform/RunEntry.h"
#include "platform/linux/ProcessFacts.h"
#include "platform/linux/RunRegistry.h"
#include "tests/support/AsUnprivilegedUser.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/InOwnMountNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

namespace {

// A second run, started while a first one from A to B holds its folders.
class RunBesideAnother : public EngineFixture {
protected:
    RunBesideAnother() { tree.build({"in/a.txt", "in2/b.txt", "W/w.txt", "W/sub/", "W/sub2/", "out/", "out2/"}); }

    // Runs `second` from within a first run, once that one holds its folders.
    void runDuringFirst(const std::string& firstA, const std::string& firstB, const std::function<void()>& second)
    {
        bool secondRan = false;
        ui.onProgress = [&](const PassProgress&) {
            if (!secondRan) {
                secondRan = true;
                second();
            }
        };
        const RunOutcome first = engine.SyncFolders(UpdateBFromA, tree.path(firstA), tree.path(firstB));
        EXPECT_TRUE(secondRan);
        EXPECT_TRUE(first.started);
        EXPECT_EQ(first.failures, 0u);
    }

    std::string inUse(char side, const std::string& folder) const
    {
        return std::string("Répertoire ") + side + " déjà utilisé par une autre synchronisation : " + tree.path(folder);
    }
};

// Both runs go from A to B.
struct NestedRun {
    const char* what;
    const char* firstA;
    const char* firstB;
    const char* secondA;
    const char* secondB;
    const char* refusedSide; // nullptr: both run
    bool secondDry = false;
};

class NestedFolders : public RunBesideAnother, public testing::WithParamInterface<NestedRun> {};

bool registered(const std::string& folder, const std::string& prefix)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// A run of its own, dry when asked, over services made now: made before a mount, they would register where
// it hides.
RunOutcome RunAlone(const std::string& folderA, const std::string& folderB, bool dry = false)
{
    RecordingUserInterface ui;
    std::unique_ptr<FileServices> files = std::make_unique<LinuxFileServices>();
    if (dry) {
        files = std::make_unique<DryRunFileServices>(std::move(files));
    }
    SyncEngine engine(ui, *files);
    return engine.SyncFolders(UpdateBFromA, folderA, folderB);
}

// The identity of the folder at `path` and of each one above it, by path.
std::vector<FileId> ChainOf(std::filesystem::path folder)
{
    std::vector<FileId> chain;
    for (struct stat status{}; stat(folder.c_str(), &status) == 0; folder = folder.parent_path()) {
        chain.push_back({{static_cast<std::uint64_t>(status.st_dev)}, static_cast<std::uint64_t>(status.st_ino)});
        if (folder == folder.parent_path()) {
            break;
        }
    }
    return chain;
}

// A process of `user` that makes in the registry what any user can make there, then keeps it, and the
// locks it took, until dropped. `make` says whether it could.
class Forger {
public:
    Forger(uid_t user, const std::function<bool()>& make)
    {
        int ready[2];
        int hold[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(hold), 0);
        child = fork();
        if (child == 0) {
            close(ready[0]);
            close(hold[1]);
            if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
                _exit(2);
            }
            if (!make() || write(ready[1], "r", 1) != 1) {
                _exit(3);
            }
            char released = 0;
            _exit(read(hold[0], &released, 1) < 0 ? 4 : 0);
        }
        close(ready[1]);
        close(hold[0]);
        char made = 0;
        EXPECT_EQ(read(ready[0], &made, 1), 1) << "the forger could not make what it makes";
        close(ready[0]);
        release = hold[1];
    }
    Forger(const Forger&) = delete;
    Forger& operator=(const Forger&) = delete;
    ~Forger()
    {
        close(release);
        waitpid(child, nullptr, 0);
    }

private:
    pid_t child = -1;
    int release = -1;
};

// Writes `text` into a new file `name` of the registry and locks it, the file left open.
bool WriteLocked(const std::string& registry, const std::string& name, const std::string& text)
{
    const int fd = open((registry + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && flock(fd, LOCK_EX) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
}

// A writer's registration of `folder`, naming the process that writes it but for what `alter` changes;
// its file then given to `owner`.
std::function<bool()> Registering(const std::string& registry, const std::string& folder,
                                  const std::function<void(RunEntry&)>& alter, std::optional<uid_t> owner = {})
{
    return [=] {
        RunEntry entry{true, folder, static_cast<std::uint64_t>(getpid()), ProcessStartTime(getpid()).value_or(0),
                       ChainOf(folder)};
        if (alter) {
            alter(entry);
        }
        const std::string name = "dossaro-run-forged-" + std::to_string(getpid());
        return WriteLocked(registry, name, entry.text()) &&
               (!owner || chown((registry + "/" + name).c_str(), *owner, *owner) == 0);
    };
}

// A process number that no longer stands for any process.
std::uint64_t DeadProcess()
{
    const pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    waitpid(dead, nullptr, 0);
    return static_cast<std::uint64_t>(dead);
}

// Fills the file system of `folder` to its last byte and, when asked, to its last inode.
void FillUp(const std::string& folder, bool inodesToo)
{
    const int fill = open((folder + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'x');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    while (write(fill, "x", 1) > 0) {
    }
    close(fill);
    for (int count = 0; inodesToo; ++count) {
        const int file = open((folder + "/inode-" + std::to_string(count)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file < 0) {
            break;
        }
        close(file);
    }
}

// Runs that share a registry of their own: a small tmpfs, root's, sticky and writable by all, over the
// registry's folder in a mount namespace of a child process, so that nothing done there reaches the other
// runs of this machine, nor what they registered these tests.
class PrivateRegistry : public RunBesideAnother {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "only root can mount a registry of the test's own and act as other users";
        }
        if (registry.empty() || registry == "/tmp") {
            GTEST_SKIP() << "the registry here is '" << registry << "', where the test's folders lie";
        }
        // Other users' runs and forgers reach the tree.
        chmod(tree.path().c_str(), 0755);
    }

    // Runs `body` in the child, with `options` for the tmpfs; the child's failures fail the test.
    void inPrivateRegistry(const std::string& options, const std::function<void()>& body)
    {
        InOwnMountNamespace(registry, "mode=1777," + options, body);
    }

    const std::string registry = RunRegistry().location();
};

std::string NotRegistered(int error)
{
    return "Impossible d'enregistrer la synchronisation : " + std::generic_category().message(error) + ".";
}

} // namespace

TEST_P(NestedFolders, RefusedOnlyWhereOneWritesIntoOrAroundTheOthersFolder)
{
    const NestedRun& c = GetParam();
    RecordingUserInterface secondUi;
    std::unique_ptr<FileServices> secondFiles = std::make_unique<LinuxFileServices>();
    if (c.secondDry) {
        secondFiles = std::make_unique<DryRunFileServices>(std::move(secondFiles));
    }
    SyncEngine secondEngine(secondUi, *secondFiles);
    std::optional<RunOutcome> outcome;

    runDuringFirst(c.firstA, c.firstB, [&] {
        outcome = secondEngine.SyncFolders(UpdateBFromA, tree.path(c.secondA), tree.path(c.secondB));
    });

    ASSERT_TRUE(outcome);
    if (c.refusedSide) {
        const char side = *c.refusedSide;
        EXPECT_FALSE(outcome->started);
        EXPECT_EQ(outcome->refusal, inUse(side, side == 'A' ? c.secondA : c.secondB));
        EXPECT_TRUE(secondUi.calls.empty());
    } else {
        EXPECT_TRUE(outcome->started);
        EXPECT_EQ(outcome->failures, 0u);
        EXPECT_EQ(outcome->refusal, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NestedFolders,
    testing::Values(NestedRun{"WriteInsideAFolderWrittenInto", "in", "W", "in2", "W/sub", "B"},
                    NestedRun{"WriteAroundAFolderWrittenInto", "in", "W/sub", "in2", "W", "B"},
                    NestedRun{"WriteInsideAFolderRead", "W", "out", "in2", "W/sub", "B"},
                    NestedRun{"ReadInsideAFolderWrittenInto", "in", "W", "W/sub", "out2", "A"},
                    NestedRun{"ReadAroundAFolderWrittenInto", "in", "W/sub", "W", "out2", "A"},
                    NestedRun{"ReadsOfNestedFoldersGoSideBySide", "W", "out", "W/sub", "out2", nullptr},
                    NestedRun{"SiblingFoldersGoSideBySide", "in", "W/sub", "in2", "W/sub2", nullptr},
                    // A dry run only reads: refused beside a writer, never in a reader's way.
                    NestedRun{"DryRunInsideAFolderWrittenInto", "in", "W", "in2", "W/sub", "B", true},
                    NestedRun{"DryRunInsideAFolderRead", "W", "out", "in2", "W/sub", nullptr, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RunBesideAnother, AnotherUsersRunSeesRootsRun)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can start a run as another user";
    }
    chmod(tree.path().c_str(), 0755);
    // No thread of the first run is under way while the child is forked.
    engine.setWorkers(1, false);

    runDuringFirst("in", "W", [&] {
        AsUnprivilegedUser([&] {
            RecordingUserInterface userUi;
            LinuxFileServices userFiles;
            SyncEngine userEngine(userUi, userFiles);
            const RunOutcome outcome = userEngine.SyncFolders(UpdateBFromA, tree.path("in2"), tree.path("W/sub"));
            EXPECT_FALSE(outcome.started);
            EXPECT_EQ(outcome.refusal, inUse('B', "W/sub"));
        });
    });
}

TEST_F(EngineFixture, RegistrationLeftByADeadRunStandsInNoOnesWay)
{
    const std::string registry = RunRegistry().location();
    if (registry.empty()) {
        GTEST_SKIP() << "no folder here where runs can register";
    }
    tree.build({"A/a.txt", "B/sub/"});
    const pid_t dead = fork();
    if (dead == 0) {
        // Ends as a killed run would, its hold on B never let go.
        LinuxFileServices deadFiles;
        const auto hold = deadFiles.holdFolder(deadFiles.openFolder(tree.path("B")), true);
        _exit(hold ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A registration's name holds its run's process number.
    const std::string deadRegistration = "dossaro-run-" + std::to_string(dead) + "-";
    ASSERT_TRUE(registered(registry, deadRegistration));
    chosenB = tree.path("B/sub");

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(tree.readFile("B/sub/a.txt"), "A/a.txt");
    EXPECT_FALSE(registered(registry, deadRegistration)) << "removed by the next run of its user";
}

// Any user can fill the registry's folder: a run that cannot register there would go unseen, so it does
// not start, whether no file can be made there or none can be written. A dry run, which registers what it
// reads, says the same as the real run would.
TEST_F(PrivateRegistry, RunThatCannotRegisterDoesNotStart)
{
    for (const bool inodesToo : {true, false}) {
        inPrivateRegistry("size=64k,nr_inodes=64", [&] {
            FillUp(registry, inodesToo);

            for (const bool dry : {false, true}) {
                const RunOutcome outcome = RunAlone(tree.path("in"), tree.path("out"), dry);

                EXPECT_FALSE(outcome.started) << (inodesToo ? "no inode left" : "no byte left") << dry;
                EXPECT_EQ(outcome.refusal, NotRegistered(ENOSPC));
                EXPECT_TRUE(tree.listing("out").empty());
                EXPECT_FALSE(registered(registry, ".dossaro-run-")) << "no half-written registration is left";
            }
        });
    }
}

// Anyone can write a registration naming "/" and hold its lock: it names a folder its user cannot write,
// so it stands in the way of no run, root's or a user's.
TEST_F(PrivateRegistry, RegistrationOfTheRootByAUserStopsNoRun)
{
    tree.build({"mine/"});
    ASSERT_EQ(chown(tree.path("mine").c_str(), nobody, nobody), 0);
    inPrivateRegistry("size=1m", [&] {
        const Forger forger(nobody, Registering(registry, "/", nullptr));

        const RunOutcome root = RunAlone(tree.path("in"), tree.path("out"));
        EXPECT_TRUE(root.started) << root.refusal;
        EXPECT_EQ(root.failures, 0u);
        EXPECT_EQ(tree.readFile("out/a.txt"), "in/a.txt");
        AsUnprivilegedUser([&] {
            const RunOutcome user = RunAlone(tree.path("in2"), tree.path("mine"));
            EXPECT_TRUE(user.started) << user.refusal;
            EXPECT_EQ(user.failures, 0u);
        });
        EXPECT_EQ(tree.readFile("mine/b.txt"), "in2/b.txt");
    });
}

// Thousands of files of the registrations' names that are none, some locked so that they are read, and a
// FIFO, a folder and a link among them: the run passes them over and starts.
TEST_F(PrivateRegistry, JunkInTheRegistryStopsNoRun)
{
    inPrivateRegistry("size=64m", [&] {
        const Forger forger(nobody, [&] {
            const std::string junk[] = {"not a registration\n", "dossaro-run 1\nwrites\n1 2\n",
                                        "dossaro-run 2\nwrites\nprocess 1 1\npath 1000\n/\n",
                                        RunEntry{true, "/", 1, 1, ChainOf("/")}.text()};
            for (int count = 0; count < 3000; ++count) {
                const std::string name = "dossaro-run-junk-" + std::to_string(count);
                const std::string& text = junk[count % std::size(junk)];
                // Locked, they are read: as many as this process may keep open.
                if (count < 500 && !WriteLocked(registry, name, text)) {
                    return false;
                }
                if (count >= 500) {
                    std::ofstream(registry + "/" + name) << text;
                }
            }
            return WriteLocked(registry, "dossaro-run-large", "dossaro-run 2\n" + std::string(1 << 20, 'x')) &&
                   mkfifo((registry + "/dossaro-run-fifo").c_str(), 0666) == 0 &&
                   mkdir((registry + "/dossaro-run-folder").c_str(), 0777) == 0 &&
                   symlink((registry + "/dossaro-run-fifo").c_str(), (registry + "/dossaro-run-link").c_str()) == 0;
        });

        const RunOutcome outcome = RunAlone(tree.path("in"), tree.path("out"));

        EXPECT_TRUE(outcome.started) << outcome.refusal;
        EXPECT_EQ(tree.readFile("out/a.txt"), "in/a.txt");
    });
}

// What a registration says counts only once the system confirms it; a real run's, and a user's on a folder
// that user may write, still keep a nested writer out. The run writes into W/sub2, which is nobody's, or
// into W/private, which only root may read.
struct Forgery {
    const char* what;
    uid_t forger;
    const char* folder; // in the tree
    std::function<void(RunEntry&)> alter;
    bool counts;
    std::optional<uid_t> fileOwner = {};
    const char* target = "W/sub2";
};

class ForgedRegistrations : public PrivateRegistry, public testing::WithParamInterface<Forgery> {};

TEST_P(ForgedRegistrations, CountOnlyWhenTheSystemConfirmsThem)
{
    const Forgery& c = GetParam();
    tree.build({"W/sub2/", "W/private/"});
    ASSERT_EQ(chown(tree.path("W/sub2").c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(tree.path("W/private").c_str(), 0700), 0);
    ASSERT_EQ(symlink(tree.path("W").c_str(), tree.path("W/sub2/up").c_str()), 0);
    inPrivateRegistry("size=1m", [&] {
        const Forger forger(c.forger, Registering(registry, tree.path(c.folder), c.alter, c.fileOwner));

        const RunOutcome outcome = RunAlone(tree.path("in"), tree.path(c.target));

        EXPECT_EQ(outcome.started, !c.counts) << outcome.refusal;
        EXPECT_EQ(outcome.refusal, c.counts ? inUse('B', c.target) : "");
        EXPECT_EQ(tree.exists(std::string(c.target) + "/a.txt"), !c.counts);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForgedRegistrations,
    testing::Values(
        Forgery{"RealRunOfRootAroundIt", 0, "W", nullptr, true},
        Forgery{"UserWhoMayWriteTheFolder", nobody, "W/sub2", nullptr, true},
        Forgery{"UserWhoMayNotWriteTheFolder", nobody, "W", nullptr, false},
        // The tree's top lies around W/sub2 too, but is not the folder its identity names.
        Forgery{"PathOfAnotherFolder", 0, "W",
                [](RunEntry& entry) { entry.path = std::filesystem::path(entry.path).parent_path(); }, false},
        // Both lead to W from a path that lies within the run's folder by its text alone.
        Forgery{"PathThroughALink", 0, "W", [](RunEntry& entry) { entry.path += "/sub2/up"; }, false},
        Forgery{"PathGoingBackUp", 0, "W", [](RunEntry& entry) { entry.path += "/sub2/.."; }, false},
        Forgery{"DeadProcess", 0, "W", [](RunEntry& entry) { entry.process = DeadProcess(); }, false},
        Forgery{"AnotherStartOfItsProcess", 0, "W", [](RunEntry& entry) { ++entry.processStart; }, false},
        Forgery{"LiveProcessThatHoldsNoLockOnIt", 0, "W",
                [](RunEntry& entry) {
                    entry.process = 1;
                    entry.processStart = ProcessStartTime(1).value_or(0);
                },
                false},
        // A user's file naming root's process, which does hold its lock: a file of that process is root's.
        Forgery{"FileOfAnotherUserThanItsProcess", 0, "W", nullptr, false, nobody},
        Forgery{"UserReadingAroundAFolderItMayRead", nobody, "W", [](RunEntry& entry) { entry.writes = false; }, true},
        Forgery{"UserReadingAroundAFolderItMayNotRead",
                nobody,
                "W",
                [](RunEntry& entry) { entry.writes = false; },
                false,
                {},
                "W/private"}),
    [](const auto& info) { return std::string(info.param.what); });
