/*
 * Checks the stored memory of a pair of folders: what one run commits, the next one recalls, and a
 * run that fails or stops early leaves the last memory usable. Most tests go through remember(),
 * which opens a store, records files and commits, and then through recalled() or memorySize(),
 * which open another store, so that answers come from the disk. Opening must precede recording,
 * and only a commit replaces the memory. Other tests damage, move, forget or rerun a pair and look
 * at the files in the store folder itself.
 */
#include "state/SqlitePairStore.h"
#include "platform/PrivateFiles.h"
#include "state/SqliteConnection.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/windows/FileHandle.h"
#include "platform/windows/WidePath.h"

#include <windows.h>
#else
#include "tests/support/ScratchMount.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, RememberedFile>;

// The leading true says that the side has the file. It is kept apart from size and time because an
// empty file dated 0 is still a file.
RememberedFile Both(std::uint64_t sizeA, std::int64_t secondsA, std::uint64_t sizeB, std::int64_t secondsB)
{
    return {{true, sizeA, secondsA}, {true, sizeB, secondsB}};
}

RememberedFile OnlyA(std::uint64_t size, std::int64_t seconds)
{
    // The empty braces leave side B without a file.
    return {{true, size, seconds}, {}};
}

RememberedFile OnlyB(std::uint64_t size, std::int64_t seconds)
{
    return {{}, {true, size, seconds}};
}

// The pair used by default. Tests of moved pairs change the paths and keep the volume places, or
// the reverse.
const PairPlaces home{"/home/ana/Photos", "/media/ana/USB/Photos", VolumePlace{"AAAA-1111", "home/ana/Photos"},
                      VolumePlace{"B0B0-2222", "Photos"}};

// Three files on each side, which the counts in later tests rely on: a.jpg and "empty" are on
// both, b.jpg only on A and été.txt only on B.
const Files photos{{"2024/a.jpg", Both(100, 1700000000, 100, 1700000000)},
                   {"2024/b.jpg", OnlyA(200, 1700000100)},
                   {"notes/été.txt", OnlyB(3, 1700000200)},
                   {"empty", Both(0, 0, 0, 0)}};

// Many files, for stores larger than a page or two.
Files ManyFiles(int count)
{
    Files files;
    for (int index = 0; index < count; ++index) {
        // Spread over 50 folders, so that 2000 files make 40 in each. Sizes and times follow the
        // index, which makes the records differ from one another.
        files["folder " + std::to_string(index % 50) + "/file " + std::to_string(index)] =
            Both(index, index, index, index);
    }
    return files;
}

// Which file stands at a path, and when it was last written: it differs once the file is rewritten or replaced.
struct FileVersion {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::int64_t written = 0;

    bool operator==(const FileVersion&) const = default;
};

FileVersion VersionOf(const std::string& path)
{
#ifdef _WIN32
    // Asks for the attributes only and shares everything, so that looking at the file does not get
    // in the way of another handle on it.
    const FileHandle handle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(handle.isOpen() && GetFileInformationByHandle(handle.get(), &info)) << path;
    // Windows gives the file index and the time as two 32-bit halves; each pair is joined into one
    // 64-bit number.
    return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
            (std::int64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime};
#else
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Nanoseconds since 1970 in one number, so that two writes within the same second still
    // differ. A date such as 1700000000 s becomes 1.7e18, well within 64 bits.
    return {status.st_dev, status.st_ino, std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
#endif
}

// A store in a folder of a temporary tree, as runs of the pair use it.
class SqlitePairStoreTest : public testing::Test {
protected:
    std::string folder() const { return tree.path("state/pairs"); }

    // A run that records `files` and commits them. As the engine does, it may only mark the files it saw
    // as remembered.
    void remember(const Files& files, const PairPlaces& places = home, bool keepUnrecorded = false,
                  bool markRemembered = false)
    {
        SqlitePairStore store(folder());
        store.open(places);
        for (const auto& [path, file] : files) {
            // A path unknown to the last memory has no place, and a file that differs from its
            // record must not be marked as remembered; both are recorded in full instead.
            const std::uint32_t place = store.memory().placeOf(PathKey(path));
            if (markRemembered && place != PairMemory::none && store.memory().at(place) == file) {
                store.recordAsRemembered(place);
            } else {
                store.record(path, file);
            }
        }
        store.commit(keepUnrecorded);
    }

    // What the next run of `places` recalls of each of `paths`.
    Files recalled(const Files& paths, const PairPlaces& places = home)
    {
        // A new store, so that the result is what was saved and not what the recording store still
        // held.
        SqlitePairStore store(folder());
        store.open(places);
        Files found;
        for (const auto& [path, file] : paths) {
            // A path that is not recalled is left out, so comparing the result with the expected
            // files also reveals missing ones.
            if (const std::optional<RememberedFile> recalled = store.memory().recall(path)) {
                found[path] = *recalled;
            }
        }
        return found;
    }

    std::size_t memorySize(const PairPlaces& places = home)
    {
        SqlitePairStore store(folder());
        store.open(places);
        return store.memory().size();
    }

    // The names in the store folder, sorted.
    std::vector<std::string> storeFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Whether a commit's unfinished file, ending in ".new", is in the folder.
    bool hasNewGeneration() const
    {
        const std::vector<std::string> names = storeFiles();
        return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".new"); });
    }

    // The one memory in the store folder.
    std::string currentFile() const
    {
        // Empty when there is no memory. The previous generation also ends in ".sqlite" and has to
        // be excluded by its longer ending.
        std::string current;
        for (const std::string& name : storeFiles()) {
            if (name.ends_with(".sqlite") && !name.ends_with(".previous.sqlite")) {
                // A pair has one current memory, so a second one means that an old file was left
                // behind.
                EXPECT_TRUE(current.empty()) << "two memories: " << current << " and " << name;
                current = PrivatePath(folder(), name);
            }
        }
        return current;
    }

    TempTree tree;
};

TEST_F(SqlitePairStoreTest, WhatARunRecordsIsRecalledByTheNext)
{
    // Kept in step with what the second store records, to serve as the expected result below.
    Files recorded = photos;
    remember(recorded);
    // A path recorded twice: the later record stands.
    SqlitePairStore store(folder());
    store.open(home);
    for (const auto& [path, file] : photos) {
        store.record(path, file);
    }
    store.record("2024/b.jpg", Both(250, 1700000500, 200, 1700000100));
    recorded["2024/b.jpg"] = Both(250, 1700000500, 200, 1700000100);
    store.commit(false);

    SqlitePairStore next(folder());
    const LastRun last = next.open(home);
    EXPECT_EQ(last.filesA, 3u);
    // Side B had three files; the second record of b.jpg adds it there, which makes four. Side A
    // had it already and stays at three.
    EXPECT_EQ(last.filesB, 4u);
    EXPECT_EQ(last.problem, "");
    // Still four paths: recording one twice replaces its record and adds none.
    EXPECT_EQ(next.memory().size(), 4u);
    EXPECT_EQ(recalled(recorded), recorded);
    EXPECT_FALSE(next.memory().recall("2024/c.jpg"));
}

TEST_F(SqlitePairStoreTest, AMissingMemoryIsAFirstRunAndOpeningWritesNothing)
{
    SqlitePairStore store(folder());
    const LastRun last = store.open(home);
    EXPECT_EQ(last.filesA, 0u);
    EXPECT_EQ(last.filesB, 0u);
    EXPECT_EQ(last.problem, "");
    EXPECT_TRUE(store.memory().empty());
    // Not even the folder is created by opening.
    EXPECT_FALSE(fs::exists(folder()));
}

#ifndef _WIN32
TEST_F(SqlitePairStoreTest, TheStoreFolderAndItsFilesAreTheUsersAlone)
{
    // With this mask, files made with the usual modes would be readable by everybody, so the modes
    // found below have to come from the store. The user's own mask is put back afterwards.
    const mode_t mask = umask(022);
    remember(photos);
    // The second run leaves a previous generation beside the current one, so that its mode is
    // checked as well.
    remember(photos);
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // An empty folder would let the loop below pass without checking anything.
    ASSERT_FALSE(fs::is_empty(folder()));
    for (const auto& file : fs::directory_iterator(folder())) {
        ASSERT_EQ(stat(file.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file.path();
    }
}
#endif

// Damages the memory at `file`.
using Damage = void (*)(const std::string& file);

// A way to damage a memory and the exact words the store must say about it.
struct DamageCase {
    const char* name;
    Damage damage;
    const char* problem;
};

void WriteGarbage(const std::string& file)
{
    // Replaces the whole content with one repeated byte, so that not even the header of a database
    // is left.
    std::ofstream(file, std::ios::trunc) << std::string(4096, '\x5a');
}

void CutInHalf(const std::string& file)
{
    // The header stays sound and the end is missing, so the damage shows only past the first
    // bytes.
    fs::resize_file(file, fs::file_size(file) / 2);
}

// Leaves a sound database, with a table named pair but other columns. The old file is removed
// first; otherwise the statements would run on the memory itself.
void MakeAnotherDatabase(const std::string& file)
{
    fs::remove(file);
    SqliteConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        .execute("CREATE TABLE pair(x); INSERT INTO pair VALUES (1)");
}

void MakeAnotherVersion(const std::string& file)
{
    // Content and tables stay as they were: only the version number tells that this is not a known
    // format.
    SqliteConnection(file, SQLITE_OPEN_READWRITE).execute("PRAGMA user_version = 99");
}

void PrintTo(const DamageCase& each, std::ostream* out)
{
    *out << each.name;
}

class DamagedMemoryTest : public SqlitePairStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedMemoryTest, IsSetAsideAndSaidAndTheNextRunIsAFirstRun)
{
    // Enough files that cutting the file in half takes away pages with records.
    remember(ManyFiles(2000));
    const std::string file = currentFile();
    GetParam().damage(file);

    SqlitePairStore store(folder());
    const LastRun last = store.open(home);
    EXPECT_EQ(last.problem, GetParam().problem);
    EXPECT_EQ(last.filesA, 0u);
    EXPECT_TRUE(store.memory().empty());
    // The damaged file is moved, not deleted: it keeps its name with an addition, and the old name
    // becomes free for the next memory.
    EXPECT_TRUE(last.setAsideAt.starts_with(file + ".damaged-")) << last.setAsideAt;
    EXPECT_TRUE(fs::exists(last.setAsideAt));
    EXPECT_FALSE(fs::exists(file));

    SqlitePairStore next(folder());
    const LastRun again = next.open(home);
    // The second open finds no file under the name and is an ordinary first run, so the same
    // damage is not reported twice.
    EXPECT_EQ(again.problem, "");
    EXPECT_EQ(again.setAsideAt, "");
    EXPECT_TRUE(next.memory().empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedMemoryTest,
                         testing::Values(DamageCase{"Garbage", WriteGarbage, "fichier endommagé"},
                                         DamageCase{"Truncated", CutInHalf, "fichier endommagé"},
                                         DamageCase{"AnotherDatabase", MakeAnotherDatabase, "format inconnu"},
                                         DamageCase{"AnotherVersion", MakeAnotherVersion, "format inconnu"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePairStoreTest, ADryRunSaysADamagedMemoryButLeavesItForTheRealRun)
{
    remember(photos);
    const std::string file = currentFile();
    WriteGarbage(file);
    SqlitePairStore dryRun(folder(), SqlitePairStore::Access::ReadOnly);
    const LastRun last = dryRun.open(home);
    EXPECT_EQ(last.problem, "fichier endommagé");
    // An empty place says that nothing was moved: a dry run reports the damage but must not change
    // the disk.
    EXPECT_EQ(last.setAsideAt, "");
    EXPECT_TRUE(fs::exists(file));

    SqlitePairStore run(folder());
    // The real run meets the same damaged file and reports it in turn, which it could not do had
    // the dry run set it aside.
    EXPECT_EQ(run.open(home).problem, "fichier endommagé");
}

TEST_F(SqlitePairStoreTest, ACommitKeepsThePreviousMemoryBesideTheNew)
{
    remember(photos);
    remember(ManyFiles(10));
    EXPECT_EQ(memorySize(), 10u);

    // The previous generation is a whole memory: put back in place, it is recalled.
    const std::string current = currentFile();
    // Takes off the seven characters of ".sqlite" to put the longer ending in their place:
    // "x.sqlite" becomes "x.previous.sqlite".
    const std::string previous = current.substr(0, current.size() - 7) + ".previous.sqlite";
    fs::rename(previous, current);
    EXPECT_EQ(recalled(photos), photos);
}

// The ways a run can end without a commit: told to give up, simply destroyed, or killed with its
// process.
enum class Unfinished { Abandoned, Destroyed, Killed };

class UnfinishedRunTest : public SqlitePairStoreTest, public testing::WithParamInterface<Unfinished> {};

TEST_P(UnfinishedRunTest, LeavesTheMemoryAsItWas)
{
    remember(photos);
    // Large enough that the new file is already being written while the run records, before any
    // commit.
    const Files run = ManyFiles(20000);
    // Opens and records but never commits, which is what the cases below have in common.
    const auto recordRun = [&](SqlitePairStore& store) {
        store.open(home);
        for (const auto& [path, file] : run) {
            store.record(path, file);
        }
    };
    switch (GetParam()) {
    case Unfinished::Abandoned: {
        SqlitePairStore store(folder());
        recordRun(store);
        store.abandon();
        break;
    }
    case Unfinished::Destroyed: {
        SqlitePairStore store(folder());
        recordRun(store);
        // Leaving the block destroys the store with neither commit nor abandon having been called.
        break;
    }
    case Unfinished::Killed:
#ifdef _WIN32
        GTEST_SKIP() << "no fork on Windows to kill a run in the middle";
#else
        // The child must never get back into the test framework, or the rest of the tests would
        // run twice; the kill at the end of its branch makes sure of that.
        if (const pid_t child = fork(); child == 0) {
            SqlitePairStore store(folder());
            recordRun(store);
            // Killed while its writer is writing.
            for (int wait = 0; wait < 1000 && !hasNewGeneration(); ++wait) {
                // 10 ms at a time and at most 1000 times, so the child gives up waiting after
                // about ten seconds.
                usleep(10000);
            }
            // SIGKILL lets no destructor run, so the store gets no chance to tidy up.
            kill(getpid(), SIGKILL);
        } else {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            // The unfinished file has to be there still; without it the run was not stopped in the
            // middle and the checks below would prove little.
            ASSERT_TRUE(hasNewGeneration());
        }
#endif
        break;
    }
    // The unfinished file is not taken for a memory: the committed one is recalled in full, with
    // nothing added from the run.
    EXPECT_EQ(recalled(photos), photos);
    EXPECT_EQ(memorySize(), photos.size());

    // The next run still makes its memory.
    remember(run);
    // An unfinished file left by the killed run must not stand in the way of a new commit.
    EXPECT_EQ(memorySize(), run.size());
}

INSTANTIATE_TEST_SUITE_P(Runs, UnfinishedRunTest,
                         testing::Values(Unfinished::Abandoned, Unfinished::Destroyed, Unfinished::Killed));

class KeepUnrecordedTest : public SqlitePairStoreTest, public testing::WithParamInterface<bool> {};

TEST_P(KeepUnrecordedTest, DecidesWhetherFilesARunDidNotSeeStay)
{
    remember(photos);
    const bool keep = GetParam();
    // The second run sees one changed file and one new file, and misses three that the memory
    // holds.
    remember({{"2024/a.jpg", Both(101, 1700000001, 101, 1700000001)}, {"new.txt", OnlyA(5, 5)}}, home, keep);

    Files expected{{"2024/a.jpg", Both(101, 1700000001, 101, 1700000001)}, {"new.txt", OnlyA(5, 5)}};
    if (keep) {
        expected["2024/b.jpg"] = photos.at("2024/b.jpg");
        expected["notes/été.txt"] = photos.at("notes/été.txt");
        expected["empty"] = photos.at("empty");
    }
    Files asked = photos;
    // Only the paths of `asked` are used, so the value given here does not matter.
    asked["new.txt"] = {};
    EXPECT_EQ(recalled(asked), expected);

    SqlitePairStore store(folder());
    const LastRun last = store.open(home);
    // When kept, side A has a.jpg, new.txt, b.jpg and "empty", and side B a.jpg, été.txt and
    // "empty". When dropped, only what the second run recorded counts: two files on A and one on
    // B.
    EXPECT_EQ(last.filesA, keep ? 4u : 2u);
    EXPECT_EQ(last.filesB, keep ? 3u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, KeepUnrecordedTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "Dropped"; });

// A pair of places to open after `home` was remembered, and whether it must be recognised as the
// same pair.
struct MovedPairCase {
    const char* name;
    PairPlaces places;
    bool found;
};

void PrintTo(const MovedPairCase& each, std::ostream* out)
{
    *out << each.name;
}

class MovedPairTest : public SqlitePairStoreTest, public testing::WithParamInterface<MovedPairCase> {};

TEST_P(MovedPairTest, IsFoundByWhereItsFoldersStandOnTheirVolumes)
{
    remember(photos);
    const PairPlaces& moved = GetParam().places;
    SqlitePairStore store(folder());
    const LastRun last = store.open(moved);
    EXPECT_EQ(last.filesA, GetParam().found ? 3u : 0u);
    EXPECT_EQ(store.memory().size(), GetParam().found ? photos.size() : 0u);
    if (!GetParam().found) {
        // What follows is about replacing a memory that was found under the old name.
        return;
    }
    // Its next memory goes under the new paths' name, and the old name goes.
    const std::string old = currentFile();
    for (const auto& [path, file] : photos) {
        store.record(path, file);
    }
    store.commit(false);
    // The file's name depends on the paths, so the commit writes under another name and has to
    // remove the old file, or the pair would have two memories.
    EXPECT_NE(currentFile(), old);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(recalled(photos, moved), photos);
}

// Both volume places must match for a pair at new paths to be found. One known side is not enough,
// and neither is the right drive with another folder, nor the right folder name on another drive.
INSTANTIATE_TEST_SUITE_P(
    Places, MovedPairTest,
    testing::Values(
        MovedPairCase{
            "BothMountedElsewhere", {"/mnt/a/Photos", "/run/media/ana/USB/Photos", home.volumeA, home.volumeB}, true},
        MovedPairCase{"DriveBMountedElsewhere", {home.pathA, "/mnt/usb/Photos", home.volumeA, home.volumeB}, true},
        MovedPairCase{"DriveBOnly", {"/elsewhere", "/mnt/usb/Photos", std::nullopt, home.volumeB}, false},
        MovedPairCase{
            "AnotherDrive", {home.pathA, "/mnt/usb/Photos", home.volumeA, VolumePlace{"C0C0-3333", "Photos"}}, false},
        MovedPairCase{"AnotherFolderOfTheDrive",
                      {home.pathA, "/mnt/usb/Photos", home.volumeA, VolumePlace{"B0B0-2222", "Other"}},
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second run after one that recorded `photos` at `home`, and whether its commit must write the
// memory anew.
struct ReRun {
    const char* name;
    Files files;
    PairPlaces places;
    bool keepUnrecorded;
    bool rewritten;
};

void PrintTo(const ReRun& each, std::ostream* out)
{
    *out << each.name;
}

class ReRunTest : public SqlitePairStoreTest, public testing::WithParamInterface<ReRun> {
protected:
    void rerun(bool markRemembered);
};

TEST_P(ReRunTest, RewritesTheMemoryOnlyWhenTheRunSawSomethingElse)
{
    // Marking a file as remembered and recording it with the same values have to lead to the same
    // decision, so each case runs both ways.
    for (const bool markRemembered : {false, true}) {
        SCOPED_TRACE(markRemembered ? "files seen as remembered marked" : "every file recorded");
        tree.build({"state/"});
        // Removes the memory of the previous round, so that the second also starts from a first
        // run.
        fs::remove_all(folder());
        rerun(markRemembered);
    }
}

void ReRunTest::rerun(bool markRemembered)
{
    remember(photos);
    const FileVersion before = VersionOf(currentFile());

    remember(GetParam().files, GetParam().places, GetParam().keepUnrecorded, markRemembered);
    // The version changes whether the file is replaced or rewritten in place, so equality means
    // that the commit left it alone.
    EXPECT_EQ(VersionOf(currentFile()) != before, GetParam().rewritten);
    // Skipping the write must not lose anything: the run's files are recalled either way.
    EXPECT_EQ(recalled(GetParam().files, GetParam().places), GetParam().files);
}

// The files are taken by value, so the shared `photos` stays unchanged for the other cases.
Files Changed(Files files, const std::string& path, const RememberedFile& file)
{
    files[path] = file;
    return files;
}

Files Without(Files files, const std::string& path)
{
    files.erase(path);
    return files;
}

// The paths are those of `home`, so the memory is found by them; only the place on volume B
// differs and has to be saved.
const PairPlaces homeOnAnotherFolder{home.pathA, home.pathB, home.volumeA, VolumePlace{"B0B0-2222", "Moved"}};

// A file the run missed changes nothing when unrecorded files are kept, but shrinks the memory
// when they are dropped. Of the changed records, one differs by a single second on side A and
// another by a side that is gone.
INSTANTIATE_TEST_SUITE_P(
    Runs, ReRunTest,
    testing::Values(ReRun{"SameFiles", photos, home, false, false},
                    ReRun{"SameFilesKeepingTheUnrecorded", photos, home, true, false},
                    ReRun{"FewerFilesKeepingTheUnrecorded", Without(photos, "empty"), home, true, false},
                    ReRun{"FewerFiles", Without(photos, "empty"), home, false, true},
                    ReRun{"OneFileChanged", Changed(photos, "empty", Both(0, 1, 0, 0)), home, false, true},
                    ReRun{"OneSideGone", Changed(photos, "empty", OnlyA(0, 0)), home, false, true},
                    ReRun{"OneFileMore", Changed(photos, "new", OnlyA(0, 0)), home, false, true},
                    ReRun{"VolumePlaceChanged", photos, homeOnAnotherFolder, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a volume of the pair ignores case is kept with the files; a memory of an older run, without it, still
// loads, and learning it again rewrites nothing.
TEST_F(SqlitePairStoreTest, CaseOfAVolumeIsKeptBesideTheFiles)
{
    remember(photos);
    {
        // Held in a block of its own, so that the connection is closed before a store opens the
        // file.
        SqliteConnection older(currentFile(), SQLITE_OPEN_READWRITE);
        older.execute("DROP TABLE volumes");
    }
    // Returns what the store reported on opening, before this run learnt anything: a case learnt
    // in one call shows only in the result of the next.
    const auto runLearning = [&](const std::string& volume) {
        SqlitePairStore store(folder());
        const LastRun last = store.open(home);
        for (const auto& [path, file] : photos) {
            store.record(path, file);
        }
        store.recordCase(volume, true);
        store.commit(false);
        return last;
    };

    const LastRun older = runLearning("B0B0-2222");
    EXPECT_EQ(older.problem, "");
    EXPECT_EQ(older.filesB, 3u);
    // Without the table nothing is known about any volume, and that is no problem to report.
    EXPECT_EQ(older.caseOfVolumes, (std::map<std::string, bool>{}));
    const FileVersion learnt = VersionOf(currentFile());
    EXPECT_EQ(runLearning("B0B0-2222").caseOfVolumes, (std::map<std::string, bool>{{"B0B0-2222", true}}));
    EXPECT_EQ(VersionOf(currentFile()), learnt) << "learnt again, nothing rewritten";
    EXPECT_EQ(recalled(photos), photos);

    // A volume the pair does not stand on is not kept.
    runLearning("C0C0-3333");
    SqlitePairStore next(folder());
    // The pair stands on AAAA-1111 and B0B0-2222, so C0C0-3333 is dropped, and the case learnt
    // earlier for its own volume is still there.
    EXPECT_EQ(next.open(home).caseOfVolumes, (std::map<std::string, bool>{{"B0B0-2222", true}}));
}

TEST_F(SqlitePairStoreTest, ARecordTwiceOverDoesNotHideAFileTheRunMissed)
{
    remember(photos);
    SqlitePairStore store(folder());
    store.open(home);
    // As many records as the memory holds, each as recalled, but one path twice and another not at all.
    for (const auto& [path, file] : Without(photos, "empty")) {
        store.record(path, file);
    }
    // Three different paths and one repeated make four records, as many as the memory has files. A
    // store that only compared the counts would find nothing changed and keep "empty".
    store.record("2024/a.jpg", photos.at("2024/a.jpg"));
    store.commit(false);
    EXPECT_EQ(memorySize(), photos.size() - 1);
}

TEST_F(SqlitePairStoreTest, AForgottenPairIsAFirstRunAgain)
{
    remember(photos);
    // A second memory, so that there is also a previous generation to forget.
    remember(ManyFiles(3));
    const PairPlaces moved{"/mnt/a/Photos", "/mnt/b/Photos", home.volumeA, home.volumeB};
    // Asked for by new paths on the same volumes: the pair must be found by its places, as open()
    // finds it.
    SqlitePairStore(folder()).forget(moved);
    // Both generations are gone, not just the current one.
    EXPECT_EQ(storeFiles(), std::vector<std::string>{});
    SqlitePairStore store(folder());
    const LastRun last = store.open(home);
    EXPECT_EQ(last.filesA, 0u);
    EXPECT_TRUE(store.memory().empty());
}

#ifndef _WIN32
TEST_F(SqlitePairStoreTest, AMemoryThatCannotBeWrittenLeavesTheLastOneInPlace)
{
    tree.build({"state/pairs/"});
    // Mounted over the store folder, which has to exist first. The small file system takes the
    // memory of `photos` but not one of 20000 files.
    const ScratchMount full(ScratchMount::Kind::Tmpfs, folder(), 256);
    if (!full.mounted()) {
        GTEST_SKIP() << full.problem();
    }
    remember(photos);
    try {
        remember(ManyFiles(20000));
        FAIL() << "a memory larger than its disk was written";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "mémoire de la paire non écrite : disque plein");
    }
    // The disk is still full at this point, and the earlier memory must be readable all the same.
    EXPECT_EQ(recalled(photos), photos);
    EXPECT_EQ(memorySize(), photos.size());
}
#endif

} // namespace
