#include "tests/engine/FaultyFileServices.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ShareMount.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr int filesEach = 200;
// Long enough for any machine; a wait that ends early only lets the runs overlap differently.
constexpr auto longestWait = std::chrono::minutes(1);

std::string NameOf(int index)
{
    return "f" + std::to_string(1000 + index);
}

// Each copy tells whose it is and for which name.
std::string ContentOf(const std::string& run, const std::string& name)
{
    return run + " " + name;
}

// One computer's run: its own source, and the shared folder B through its own mount.
struct Computer {
    Computer(TempTree& tree, const std::string& run, const std::string& mount)
        : name(run)
        , folderA(tree.path(run))
        , folderB(tree.path(mount + "/B"))
    {
        engine.setWorkers(1, false);
        for (int index = 0; index < filesEach; ++index) {
            const std::string file = run + "/" + NameOf(index);
            tree.writeFile(file, ContentOf(run, NameOf(index)));
            tree.setLastWrite(file, LocalTime(2024, 3, 1)); // the same on both: neither run replaces the other's
        }
    }

    RunOutcome run() { return engine.SyncFolders(UpdateBFromA, folderA, folderB); }

    std::string name;
    std::string folderA;
    std::string folderB;
    RecordingUserInterface ui;
    LinuxFileServices realFiles;
    FaultyFileServices files{realFiles};
    SyncEngine engine{ui, files};
};

} // namespace

// Two computers syncing into one shared folder, as two mounts of it: neither sees the other's locks, and
// names are resolved by path, as on SMB or sshfs. The second run starts while the first one's copies wait
// to be published, and publishes its own only once the first is done.
TEST(SharedTarget, TwoComputersNeverPublishEachOthersCopies)
{
    TempTree tree;
    tree.build({"share/B/", "data/"});
    const ScopedVariable dataHome("XDG_DATA_HOME", tree.path("data").c_str());
    const ShareMount firstMount(tree.path("share"), tree.path("one"));
    if (!firstMount.mounted()) {
        GTEST_SKIP() << firstMount.problem();
    }
    const ShareMount secondMount(tree.path("share"), tree.path("two"));
    if (!secondMount.mounted()) {
        GTEST_SKIP() << secondMount.problem();
    }
    Computer first(tree, "first", "one");
    Computer second(tree, "second", "two");
    std::promise<void> secondStaged;
    std::promise<void> firstDone;
    std::shared_future<void> secondStagedFuture = secondStaged.get_future().share();
    std::shared_future<void> firstDoneFuture = firstDone.get_future().share();
    std::thread secondRun;
    first.files.onFlush = [&] {
        if (!secondRun.joinable()) {
            secondRun = std::thread([&] { second.run(); });
            secondStagedFuture.wait_for(longestWait);
        }
    };
    bool secondFlushed = false;
    second.files.onFlush = [&] {
        if (!secondFlushed) {
            secondFlushed = true;
            secondStaged.set_value();
            firstDoneFuture.wait_for(longestWait);
        }
    };

    first.run();
    firstDone.set_value();
    ASSERT_TRUE(secondRun.joinable());
    secondRun.join();

    EXPECT_EQ(std::count_if(first.ui.journal.begin(), first.ui.journal.end(),
                            [](const std::string& line) { return line.find(" copié dans B ") != std::string::npos; }),
              filesEach)
        << "the second run left the first one's staged copies alone";
    for (int index = 0; index < filesEach; ++index) {
        const std::string content = tree.readFile("share/B/" + NameOf(index));
        EXPECT_TRUE(content == ContentOf(first.name, NameOf(index)) || content == ContentOf(second.name, NameOf(index)))
            << NameOf(index) << " holds " << content;
    }
    for (const Computer* run : {&first, &second}) {
        for (int index = 0; index < filesEach; ++index) {
            const std::string copied = "Fichier " + NameOf(index) + " copié dans B car il n'existait pas.";
            if (std::find(run->ui.journal.begin(), run->ui.journal.end(), copied) != run->ui.journal.end()) {
                EXPECT_EQ(tree.readFile("share/B/" + NameOf(index)), ContentOf(run->name, NameOf(index)))
                    << run->name << " said it copied it";
            }
        }
    }
    EXPECT_FALSE(tree.exists("share/B/.dossaro-staging"));
}
