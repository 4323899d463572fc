/*
 * Checks that a run never destroys or hides what it did not make itself: targets changed
 * meanwhile, things that are not files, replaced versions, and copies staged by other runs. A copy
 * is first staged in B/.dossaro-staging, then flushed, then published under its real name, and the
 * tests step in between through the hooks of FaultyFileServices or a watch on the source. They
 * then look at what stands in B, what went to the trash and what the journal says. The last tests
 * cover sparse files, the change from summer time and folders locked by another run.
 */
#include "engine/DryRunFileServices.h"
#include "tests/engine/FaultyFileServices.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ReadWatch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Given to targets that must lose: a file just written in A has the present time and so is newer.
const FileTime old = LocalTime(2020, 1, 1);

// A copy waits for its batch between the comparison and the publication: whatever changed the target
// meanwhile wins, and the run says the copy was not made.
struct Meddling {
    const char* what;
    // Whether B holds an older doc.txt when the run starts, which makes the copy an update and not
    // a new file.
    bool targetExisted;
    // Changes B between staging and publication.
    void (*meddle)(TempTree& tree);
    // Checks that what `meddle` left is still there after the run.
    void (*expectKept)(const TempTree& tree);
};

class WithFaultyServices : public EngineFixture {
protected:
    // One thread: the faults are not made for several.
    WithFaultyServices() { faultyEngine.setWorkers(1, false); }

    FaultyFileServices faulty{files};
    // Declared after `faulty`, as members are built in the order of their declaration and the
    // engine is given `faulty` to work with.
    SyncEngine faultyEngine{ui, faulty};
};

class MeddlingBeforePublication : public WithFaultyServices, public testing::WithParamInterface<Meddling> {};

TEST_P(MeddlingBeforePublication, LeavesWhatTheUserPutThereAndSaysSo)
{
    tree.writeFile("A/doc.txt", "from A");
    if (GetParam().targetExisted) {
        tree.writeFile("B/doc.txt", "old");
        tree.setLastWrite("B/doc.txt", old);
    }
    faulty.onFlush = [&] {
        if (faulty.log.size() == 2) { // the first flush, before anything is published
            GetParam().meddle(tree);
        }
    };

    const RunOutcome outcome = faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    // The same line whether the target was edited, appeared or became a folder. Comparing the
    // whole journal also shows that no success is reported for the file.
    EXPECT_EQ(
        ui.journal,
        Lines{"Échec de la copie du fichier doc.txt dans B : le fichier a été modifié pendant la synchronisation."});
    EXPECT_EQ(outcome.failures, 1u);
    GetParam().expectKept(tree);
    // The copy that could not be published is cleared away, and its folder with it.
    EXPECT_FALSE(tree.exists("B/.dossaro-staging"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeddlingBeforePublication,
                         testing::Values(Meddling{"TargetEdited", true,
                                                  [](TempTree& tree) { tree.writeFile("B/doc.txt", "edited"); },
                                                  [](const TempTree& tree) {
                                                      EXPECT_EQ(tree.readFile("B/doc.txt"), "edited");
                                                  }},
                                         Meddling{"FileCreatedAtAMissingTargetsName", false,
                                                  [](TempTree& tree) { tree.writeFile("B/doc.txt", "mine"); },
                                                  [](const TempTree& tree) {
                                                      EXPECT_EQ(tree.readFile("B/doc.txt"), "mine");
                                                  }},
                                         Meddling{"TargetReplacedByAFolder", true,
                                                  [](TempTree& tree) {
                                                      // The file has to go first, since a folder cannot be
                                                      // made at a name in use.
                                                      unlink(tree.path("B/doc.txt").c_str());
                                                      tree.build({"B/doc.txt/inside"});
                                                  },
                                                  [](const TempTree& tree) {
                                                      // build writes a file's own path into it, so this
                                                      // content proves that it is the user's file.
                                                      EXPECT_EQ(tree.readFile("B/doc.txt/inside"), "B/doc.txt/inside");
                                                  }}),
                         [](const auto& info) { return std::string(info.param.what); });

// Something else, another run on a computer sharing B say, put a file of its own at the name of a staged copy
// before it was published: that file is neither published nor removed.
class StagedCopySwapped : public WithFaultyServices, public testing::WithParamInterface<bool> {};

// The parameter tells whether B already holds an older doc.txt.
TEST_P(StagedCopySwapped, PublishesNothingAndSaysSo)
{
    const bool targetExisted = GetParam();
    tree.writeFile("A/doc.txt", "from A");
    if (targetExisted) {
        tree.writeFile("B/doc.txt", "old");
        tree.setLastWrite("B/doc.txt", old);
    }
    std::string swapped;
    faulty.onFlush = [&] {
        // Done at the first flush alone; later flushes find the name set.
        if (swapped.empty()) {
            // One file is being copied, so the first entry is its staged copy. at() throws if
            // nothing is staged, where an index would read past the end.
            swapped = "B/.dossaro-staging/" + tree.listing("B/.dossaro-staging").at(0);
            tree.writeFile("B/other", "another run's copy");
            // Renaming puts a different file at the staged name. Writing into the staged copy
            // would have changed its content but left it the same file, which is another
            // situation.
            rename(tree.path("B/other").c_str(), tree.path(swapped).c_str());
        }
    };

    const RunOutcome outcome = faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Échec de la copie du fichier doc.txt dans B : la copie préparée a été remplacée "
                                "par une autre."});
    EXPECT_EQ(outcome.failures, 1u);
    if (targetExisted) {
        EXPECT_EQ(tree.readFile("B/doc.txt"), "old");
        // The old version must not go to the trash before the staged copy is known to be the run's
        // own.
        EXPECT_FALSE(tree.exists("data/Trash/files/doc.txt")) << "no version kept for a copy not made";
    } else {
        EXPECT_FALSE(tree.exists("B/doc.txt"));
    }
    // The other file is still at the staged name, so clearing up after the failure has spared it.
    EXPECT_EQ(tree.readFile(swapped), "another run's copy");
}

INSTANTIATE_TEST_SUITE_P(Cases, StagedCopySwapped, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "OverAnOldTarget" : "NewFile"); });

// Whatever stands at a target's name and is not a file is someone's; a dry run foresees the refusal.
struct NotAFile {
    const char* what;
    // Makes the thing at the full path it is given, in the place where the copy would go.
    void (*make)(const std::string& path);
    // The system's error text that ends the journal line, the same for the dry run and the real
    // one.
    const char* reason;
};

class NotAFileAtTheTargetsName : public EngineFixture, public testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileAtTheTargetsName, IsNeverReplacedAndTheDryRunSaysSoToo)
{
    tree.writeFile("A/thing", "from A");
    // What the LinkToAFolder case points at: "../elsewhere", seen from B, is this folder.
    tree.build({"elsewhere/"});
    GetParam().make(tree.path("B/thing"));
    struct stat before {};
    // lstat looks at a link itself and not at what it leads to, so it works for the dangling link
    // too and would notice a link being replaced.
    ASSERT_EQ(lstat(tree.path("B/thing").c_str(), &before), 0);
    const Lines expected{std::string("Échec de la copie du fichier thing dans B : ") + GetParam().reason + "."};

    DryRunFileServices dryFiles(std::make_unique<LinuxFileServices>());
    // The dry run goes first, on the untouched tree, so its forecast owes nothing to the real run.
    SyncEngine(ui, dryFiles).SyncFolders(UpdateBFromA, chosenA, chosenB);
    EXPECT_EQ(ui.journal, expected);
    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
    // Still a single line after two runs: the journal holds that of the latest run.
    EXPECT_EQ(ui.journal, expected);

    struct stat after {};
    ASSERT_EQ(lstat(tree.path("B/thing").c_str(), &after), 0);
    // The same inode shows that the thing was not replaced by a lookalike, the same mode that it
    // was not altered on the way.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

// A link to a folder is refused as a folder, since that is what it leads to. A dangling link leads
// to nothing, so it counts as a name already taken, like the FIFO and the socket.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotAFileAtTheTargetsName,
    testing::Values(NotAFile{"Folder", [](const std::string& path) { mkdir(path.c_str(), 0755); }, "Is a directory"},
                    NotAFile{"LinkToAFolder",
                             [](const std::string& path) { ASSERT_EQ(symlink("../elsewhere", path.c_str()), 0); },
                             "Is a directory"},
                    NotAFile{"Fifo", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, "File exists"},
                    NotAFile{"DanglingLink",
                             [](const std::string& path) { ASSERT_EQ(symlink("nowhere", path.c_str()), 0); },
                             "File exists"},
                    NotAFile{"Socket",
                             [](const std::string& path) {
                                 // bind makes the socket's entry in the file system, and closing
                                 // the socket does not remove it.
                                 const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
                                 sockaddr_un address{};
                                 address.sun_family = AF_UNIX;
                                 // The address is zeroed and its last byte left alone, so the path
                                 // stays terminated. A path too long for sun_path would be cut,
                                 // and the lstat in the test would then find nothing at B/thing.
                                 std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                                 bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
                                 close(sock);
                             },
                             "File exists"}),
    [](const auto& info) { return std::string(info.param.what); });

// A source written to while it is copied is copied again; one that never settles is not published.
struct Changing {
    const char* what;
    // How many times the source is rewritten while it is being read; after that it stays as it is.
    int changes;
    Lines journal;
    const char* expectedInB; // nullptr: no file
};

class SourceChangingDuringTheCopy : public EngineFixture, public testing::WithParamInterface<Changing> {};

TEST_P(SourceChangingDuringTheCopy, NeverPublishesATornCopy)
{
    tree.writeFile("A/log.txt", "first");
    int changes = 0;
    // The watch writes to the source in answer to its being read, so the change falls within the
    // copy without any timing. It is set before the run starts.
    const ReadWatch writtenAsItIsRead(tree.path("A/log.txt"), [&] {
        if (changes < GetParam().changes) {
            ++changes;
            // The number in the text tells which version was copied: after one change the source
            // holds "first, then more 1", and B must hold the same.
            tree.writeFile("A/log.txt", "first, then more " + std::to_string(changes));
        }
    });
    // Without a working watch the source would never change, and the test would prove nothing.
    if (!writtenAsItIsRead.watching()) {
        GTEST_SKIP() << writtenAsItIsRead.problem();
    }

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, GetParam().journal);
    if (GetParam().expectedInB) {
        EXPECT_EQ(tree.readFile("B/log.txt"), GetParam().expectedInB);
        // The copy carries the time of the version it was made from, down to the nanoseconds.
        EXPECT_EQ(tree.lastWrite("B/log.txt").nanoseconds, tree.lastWrite("A/log.txt").nanoseconds);
    } else {
        // Neither a partial file nor the staging folder is left.
        EXPECT_EQ(tree.listing("B"), Lines{});
    }
}

// One change spoils the first attempt and the next one finds the source at rest. Five changes
// outlast the engine's attempts, so it gives up and reports a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceChangingDuringTheCopy,
    testing::Values(
        Changing{"OnceIsCopiedAgain", 1, {"Fichier log.txt copié dans B car il n'existait pas."}, "first, then more 1"},
        Changing{"AgainAndAgainIsRefused",
                 5,
                 {"Échec de la copie du fichier log.txt dans B : le fichier source a été modifié pendant la "
                  "copie."},
                 nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// Found newer at the scan, the source is put back to an old version before it is copied: what it is as
// copied is compared again, and the newer target stays.
TEST_F(WithFaultyServices, SourcePutBackToAnOlderVersionLeavesTheNewerTarget)
{
    tree.writeFile("A/doc.txt", "version 3");
    tree.writeFile("B/doc.txt", "version 2");
    tree.setLastWrite("B/doc.txt", old);
    // Runs when the copy is staged, after the scan has chosen A as the newer side. The source then
    // becomes a file of 2019, older than the target of 2020.
    faulty.onStage = [this] {
        tree.writeFile("A/doc.txt", "version 1");
        tree.setLastWrite("A/doc.txt", LocalTime(2019, 1, 1));
    };

    faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    // Leaving the newer target is no failure: nothing was due to be copied any more, so the
    // journal stays empty.
    EXPECT_EQ(ui.journal, Lines{});
    EXPECT_EQ(tree.listing("B"), Lines{"doc.txt"});
    EXPECT_EQ(tree.readFile("B/doc.txt"), "version 2");
}

} // namespace

TEST_F(EngineFixture, ReplacedVersionIsKeptInTheTrashWithWhereItCameFrom)
{
    tree.writeFile("A/my report.txt", "version 2");
    tree.writeFile("B/my report.txt", "version 1");
    tree.setLastWrite("B/my report.txt", old);

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Fichier my report.txt mis à jour dans B car était plus récent dans A."});
    EXPECT_EQ(tree.readFile("B/my report.txt"), "version 2");
    // The fixture's trash lies in the tree, under data, where the old version keeps its own name.
    EXPECT_EQ(tree.readFile("data/Trash/files/my report.txt"), "version 1");
    const std::string info = tree.readFile("data/Trash/info/my report.txt.trashinfo");
    // The path is percent-encoded in the information file, with %20 for the space, though the file
    // in the trash keeps the space in its name. The date is not compared, as it depends on when
    // the test runs.
    EXPECT_NE(info.find("[Trash Info]\nPath=" + tree.path("B") + "/my%20report.txt\nDeletionDate="), std::string::npos)
        << info;
}

TEST_F(EngineFixture, WithoutTrashTheOldVersionIsReplacedOutright)
{
    tree.writeFile("A/doc.txt", "version 2");
    tree.writeFile("B/doc.txt", "version 1");
    tree.setLastWrite("B/doc.txt", old);
    // Services made with `false` keep no replaced versions.
    LinuxFileServices noTrash(false);

    SyncEngine(ui, noTrash).SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(tree.readFile("B/doc.txt"), "version 2");
    EXPECT_FALSE(tree.exists("data/Trash/files/doc.txt"));
}

TEST_F(EngineFixture, OldVersionThatCannotBeKeptIsNotReplaced)
{
    tree.writeFile("A/doc.txt", "version 2");
    tree.writeFile("B/doc.txt", "version 1");
    tree.setLastWrite("B/doc.txt", old);
    // A file where the trash should be: no trash can be made there.
    tree.writeFile("data/Trash", "not a folder");

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    ExpectVersionNotKept(ui.journal, "doc.txt");
    EXPECT_EQ(outcome.failures, 1u);
    // Putting the old version in the trash comes before replacing it, so when that fails the
    // target is left alone and the new version stays in A.
    EXPECT_EQ(tree.readFile("B/doc.txt"), "version 1");
    EXPECT_FALSE(tree.exists("B/.dossaro-staging"));
}

// Names that begin like the program's own must not be skipped or cleared away, on either side.
TEST_F(EngineFixture, UsersFileNamedLikeATemporaryIsAFileLikeAnyOther)
{
    tree.writeFile("A/.dossaro~notes", "notes");
    tree.writeFile("B/.dossaro~plan", "plan");

    engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(tree.readFile("B/.dossaro~notes"), "notes");
    EXPECT_EQ(tree.readFile("A/.dossaro~plan"), "plan");
}

TEST_F(EngineFixture, SparseFileStaysSparse)
{
    const int fd = open(tree.path("A/disk.img").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string data(4096, 'd');
    // Puts 4,096 bytes at 512 MiB, with nothing before them.
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), off_t{512} << 20), 4096);
    // Stretches the file to 1 GiB, so that there is a hole after the data as well as before it.
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
    struct stat source {};
    ASSERT_EQ(stat(tree.path("A/disk.img").c_str(), &source), 0);
    // st_blocks counts units of 512 bytes. Where holes are kept, the 1 GiB file takes up far less
    // than this 1 MiB; where they are not, the copy cannot be expected to do better.
    if (source.st_blocks * 512 >= 1 << 20) {
        GTEST_SKIP() << "this file system does not keep holes";
    }

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    struct stat copy {};
    ASSERT_EQ(stat(tree.path("B/disk.img").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, off_t{1} << 30);
    // The size alone would not tell, as a copy with its holes filled by zeros is 1 GiB too.
    EXPECT_LT(copy.st_blocks * 512, 1 << 20) << "the holes were written out";
    char middle[4096];
    const int copied = open(tree.path("B/disk.img").c_str(), O_RDONLY);
    // Read at the same offset, which shows that skipping the hole did not shift the data.
    ASSERT_EQ(pread(copied, middle, sizeof middle, off_t{512} << 20), 4096);
    close(copied);
    EXPECT_EQ(std::string(middle, sizeof middle), data);
}

TEST_F(EngineFixture, NewerFileWinsWhenTheClocksGoBack)
{
    // A zone that repeats an hour: by local time B's 02:30 looks 20 minutes later than A's 02:10.
    const ScopedVariable zone("TZ", "Europe/Paris");
    // 25 October 2026: 03:00 summer time becomes 02:00 at 01:00 UTC.
    tree.writeFile("A/f", "written 01:10 UTC, 02:10 local after the change");
    tree.writeFile("B/f", "written 00:30 UTC, 02:30 local before the change");
    const time_t changeUtc = 1792890000; // 2026-10-25T01:00:00Z
    // 600 seconds after the change is 01:10 UTC, and 1,800 before it is 00:30 UTC, so A is really
    // 40 minutes newer and must win.
    tree.setLastWrite("A/f", {changeUtc + 600, 0});
    tree.setLastWrite("B/f", {changeUtc - 1800, 0});

    engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Fichier f mis à jour dans B car était plus récent dans A."});
    EXPECT_EQ(tree.readFile("A/f"), "written 01:10 UTC, 02:10 local after the change");
}

// What another run staged in B, maybe on another computer sharing B: only what no live run can own is
// removed, whatever locks say, as two computers do not see each other's.
struct StagedElsewhere {
    const char* what;
    // Gives the name of the staged copy. It is a function because the name may depend on this
    // computer and on the running process, which are looked up when the test runs.
    std::string (*name)();
    bool removed;
};

class CopyStagedByAnotherRun : public EngineFixture, public testing::WithParamInterface<StagedElsewhere> {};

TEST_P(CopyStagedByAnotherRun, IsRemovedOnlyOnceThatRunCannotWantIt)
{
    tree.writeFile("A/doc.txt", "doc");
    // In the same staging folder that the run under test uses for its own copy of doc.txt.
    const std::string staged = "B/.dossaro-staging/" + GetParam().name();
    tree.writeFile(staged, "the other run's copy");

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Fichier doc.txt copié dans B car il n'existait pas."});
    EXPECT_EQ(tree.readFile("B/doc.txt"), "doc");
    if (GetParam().removed) {
        // With the ended run's copy gone the folder is empty, so it goes as well.
        EXPECT_FALSE(tree.exists("B/.dossaro-staging"));
    } else {
        EXPECT_EQ(tree.readFile(staged), "the other run's copy");
    }
}

// The live run bears the number of the test's own process, which is certainly running. For another
// computer, process 1 says nothing here about whether its run has ended, so the copy stays. The
// bare name "1" tells of no run at all, and being recent it is left too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyStagedByAnotherRun,
    testing::Values(StagedElsewhere{"RunOfThisComputerThatEnded", EndedRunsStagedName, true},
                    StagedElsewhere{"LiveRunOfThisComputer",
                                    [] { return StagingName::make(StagingName::thisHost(), getpid(), 1, 1); }, false},
                    StagedElsewhere{"RunOfAnotherComputer",
                                    [] { return StagingName::make(StagingName::thisHost() + "-2", 1, 1, 1); }, false},
                    StagedElsewhere{"NameOfAnEarlierVersionThatIsRecent", [] { return std::string("1"); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Another run holds a folder: reading side by side is fine, anything that meets a writer is refused.
struct HeldFolder {
    const char* what;
    const char* held;
    // LOCK_SH stands for another run that reads the folder, LOCK_EX for one that writes into it.
    int lock;
    SyncMode mode;
    const char* refusedSide; // nullptr: the run goes ahead
};

class FolderHeldByAnotherRun : public EngineFixture, public testing::WithParamInterface<HeldFolder> {};

TEST_P(FolderHeldByAnotherRun, RefusesOnlyWhatWouldMeetAWriter)
{
    tree.build({"A/a.txt"});
    // A flock belongs to the open file and not to the process, so this descriptor stands in the
    // engine's way as another program's would. It must stay open until the run is over.
    const int other = open(tree.path(GetParam().held).c_str(), O_RDONLY | O_DIRECTORY);
    // LOCK_NB makes a lock that cannot be had fail at once, so the test would stop here and not
    // hang.
    ASSERT_EQ(flock(other, GetParam().lock | LOCK_NB), 0);

    const RunOutcome outcome = engine.SyncFolders(GetParam().mode, chosenA, chosenB);

    if (GetParam().refusedSide) {
        const std::string side = GetParam().refusedSide;
        // "A" and "B" serve both as the side named in the message and as the folder's name in the
        // tree.
        EXPECT_EQ(outcome.refusal,
                  "Répertoire " + side + " déjà utilisé par une autre synchronisation : " + tree.path(side));
        EXPECT_FALSE(outcome.started);
        // The refusal comes before the interface is called at all; with the folders passed as
        // arguments, the outcome carries the message.
        EXPECT_TRUE(ui.calls.empty());
    } else {
        EXPECT_TRUE(outcome.started);
        EXPECT_EQ(outcome.failures, 0u);
    }
    close(other);
}

// An update reads A and writes into B, so a reader on A does not disturb it, while a reader on B
// does. A synchronisation may write into both sides, so there a mere reader on A is enough for a
// refusal.
INSTANTIATE_TEST_SUITE_P(Cases, FolderHeldByAnotherRun,
                         testing::Values(HeldFolder{"SourceReadByAnotherRun", "A", LOCK_SH, UpdateBFromA, nullptr},
                                         HeldFolder{"TargetWrittenByAnotherRun", "B", LOCK_EX, UpdateBFromA, "B"},
                                         HeldFolder{"TargetReadByAnotherRun", "B", LOCK_SH, UpdateBFromA, "B"},
                                         HeldFolder{"SourceWrittenByAnotherRun", "A", LOCK_EX, UpdateBFromA, "A"},
                                         HeldFolder{"EitherSideOfASynchronisation", "A", LOCK_SH, SynchroniseBoth,
                                                    "A"}),
                         [](const auto& info) { return std::string(info.param.what); });
