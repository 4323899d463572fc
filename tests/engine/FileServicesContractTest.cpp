/*
 * Runs one typed suite on three implementations of the file services: native, dry run and in
 * memory. Each comes in a world that supplies a file tree and constants such as `writes`,
 * `timeStep` and `ignoresCase`, which the expectations are built from. A test builds a tree, acts
 * through `files`, then looks at the tree itself, so an implementation cannot vouch for its own
 * work. Copies go through fixed steps: open the staging folder, stage, flush, publish or discard,
 * remove the staging folder. Where `writes` is false the same steps must succeed and leave the
 * tree as it was.
 */
#include "tests/engine/ContractWorlds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

// What every implementation of FileServices promises, run on each of them. A dry run promises to write
// nothing: where the others write, it is checked to have changed nothing.

namespace {

using Lines = std::vector<std::string>;

// The base class depends on the template argument, so tests must reach these members through
// `this->`. gtest makes a new fixture for each test, hence a new world and tree.
template <class World> class FileServicesContract : public testing::Test {
protected:
    // Gives a null handle where nothing stands at the path and throws where a file is in the way;
    // `relative` may be empty for the top of the tree.
    FolderHandle open(const std::string& relative) { return files.openFolder(world.tree.path(relative)); }

    // Each file below `relative` with its content, and each folder: what a test compares before and after.
    Lines contentsOf(const std::string& relative) const
    {
        // The listing ends folder names with '/', and those have no content to read. A folder
        // holding one file f gives "f: new version", for example. The order is the listing's, so
        // expected lines must be written in it.
        Lines lines;
        for (const std::string& entry : world.tree.listing(relative)) {
            lines.push_back(entry.ends_with('/') ? entry : entry + ": " + world.tree.readFile(relative + "/" + entry));
        }
        return lines;
    }

    // Stages the file `name` of the folder `source` of the tree.
    StagedCopy stage(const std::string& source, const std::string& name, const FolderHandle& staging)
    {
        return files.stageCopy(open(source), name, staging);
    }

    // Must stay declared before `files`: members are initialised in order of declaration, and the
    // reference is taken from this world.
    World world;
    FileServices& files = world.services();
};

// gtest asks this for the label of each type, so a failure shows the world's name instead of an
// index.
struct WorldNames {
    template <class World> static std::string GetName(int) { return World::name; }
};

using Worlds = testing::Types<NativeWorld, DryRunWorld, MemoryWorld>;
TYPED_TEST_SUITE(FileServicesContract, Worlds, WorldNames);

// "folder", "nothing", or the message of the system error thrown; an error of another category says so.
std::string whatOpens(const std::function<FolderHandle()>& open)
{
    // Turns the three outcomes of opening into text, so that one table can expect any of them: a
    // handle, a null handle, or an exception.
    try {
        return open() ? "folder" : "nothing";
    } catch (const std::system_error& error) {
        // The category is checked before the message because the tests expect errno wording such
        // as "Not a directory"; the same number in another category may mean something else.
        return error.code().category() == std::generic_category() ? error.code().message()
                                                                  : "not an errno value: " + error.code().message();
    }
}

// An empty result means the call went through. Only CopyRefused is caught: any other exception
// leaves here and fails the test.
std::optional<CopyRefused::Reason> refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CopyRefused& refusal) {
        return refusal.reason();
    }
    return std::nullopt;
}

std::string describe(const FolderEntry& entry)
{
    // Whatever is neither folder nor regular file reads " other", an absent entry included. A
    // hidden regular file named .hidden gives ".hidden file hidden".
    const char* kind = entry.info.kind == FileInfo::Kind::Folder        ? " folder"
                       : entry.info.kind == FileInfo::Kind::RegularFile ? " file"
                                                                        : " other";
    return entry.name + kind + (entry.hidden ? " hidden" : "");
}

// One fixed write time for target files. A test can give it to a second file to make the two look
// alike, or find it again to prove that a file was not touched.
const FileTime compared = LocalTime(2000, 1, 1);

} // namespace

TYPED_TEST(FileServicesContract, OpensFoldersAndTellsWhereAFileStands)
{
    this->world.tree.build({"dir/sub/", "file"});
    const FolderHandle top = this->open("");
    struct Case {
        const char* path;
        const char* opens;
    };
    // A missing part anywhere in the path gives a null handle, but a file in the way throws.
    // Callers can thus tell "not there yet" from "can never be a folder here".
    for (const Case& c : {Case{"dir", "folder"}, Case{"dir/sub/", "folder"}, Case{"missing", "nothing"},
                          Case{"dir/missing/deeper", "nothing"}, Case{"file", "Not a directory"},
                          Case{"file/below", "Not a directory"}}) {
        EXPECT_EQ(whatOpens([&] { return this->open(c.path); }), c.opens) << c.path;
    }
    EXPECT_EQ(whatOpens([&] { return this->files.openSubfolder(this->open("dir"), "sub"); }), "folder");
    EXPECT_EQ(whatOpens([&] { return this->files.openSubfolder(top, "missing"); }), "nothing");
    EXPECT_EQ(whatOpens([&] { return this->files.openSubfolder(top, "file"); }), "Not a directory");
    // The engine walks on below a folder that is not there: nothing is found in it.
    EXPECT_EQ(whatOpens([&] { return this->files.openSubfolder(nullptr, "dir"); }), "nothing");
    // A null folder is valid input here too: the look-up answers Absent and the listing is empty,
    // with no exception.
    EXPECT_EQ(this->files.lookUp(nullptr, "file").kind, FileInfo::Kind::Absent);
    ListingProblems problems;
    EXPECT_TRUE(this->files.listFolder(nullptr, problems).empty());
}

// Every spelling of a folder gives one path, which opens that folder again: the memory of a pair is found
// by it. A folder only a dry run imagines is named as a real run would make it.
TYPED_TEST(FileServicesContract, NamesAnOpenFolderByOnePathWhateverItsSpelling)
{
    this->world.tree.build({"dir/sub/"});
    const char separator = this->files.separator();
    const FolderHandle sub = this->open("dir/sub");
    const std::string path = this->files.pathOf(sub);
    const std::string above = this->files.pathOf(this->open("dir"));

    ASSERT_FALSE(path.empty());
    // The path is the parent's path, one separator and the name, with no separator at the end; the
    // spelling with a trailing slash below must come out the same.
    EXPECT_EQ(path, above + separator + "sub");
    EXPECT_EQ(this->files.openFolder(path)->id, sub->id);
    for (const char* spelling : {"dir/sub/", "dir/sub/.", "dir/./sub", "dir/../dir/sub", "dir/sub/../sub"}) {
        EXPECT_EQ(this->files.pathOf(this->open(spelling)), path) << spelling;
    }
    // The path is asked of the handle itself, and `deeper` is made below that handle: in a dry run
    // neither folder is on the disk to be opened by its path.
    const FolderHandle created = this->files.createSubfolder(this->open("dir"), "new", nullptr);
    EXPECT_EQ(this->files.pathOf(created), above + separator + "new");
    EXPECT_EQ(this->files.pathOf(this->files.createSubfolder(created, "deeper", nullptr)),
              above + separator + "new" + separator + "deeper");
}

TYPED_TEST(FileServicesContract, CreatesFoldersOnlyWhereNoFileStands)
{
    auto& tree = this->world.tree;
    tree.build({"file"});
    const FolderHandle top = this->open("");

    const FolderHandle created = this->files.createSubfolder(top, "new", nullptr);
    // None of x, x/y and x/y/z exists yet, so the call has to make all three.
    const FolderHandle path = this->files.createFolderPath(tree.path("x/y/z"), nullptr);

    ASSERT_TRUE(created);
    ASSERT_TRUE(path);
    EXPECT_TRUE(this->files.createSubfolder(path, "inside", created));
    // Expected in the dry run as well: it must notice the file in the way although it would not
    // have created anything.
    EXPECT_EQ(whatOpens([&] { return this->files.createSubfolder(top, "file", nullptr); }), "File exists");
    // Creating a folder that already exists is no error where folders are written: the handle
    // returned has the id of the one standing there.
    if constexpr (TypeParam::writes) {
        EXPECT_EQ(this->files.openSubfolder(top, "new")->id, created->id);
        EXPECT_EQ(this->files.createSubfolder(top, "new", nullptr)->id, created->id);
        EXPECT_EQ(this->open("x/y/z")->id, path->id);
        EXPECT_EQ(tree.listing(), (Lines{"file", "new/", "x/", "x/y/", "x/y/z/", "x/y/z/inside/"}));
    } else {
        // The dry run's handle stands for an imagined folder. Opening it by name still finds
        // nothing, since the tree never received it.
        EXPECT_FALSE(this->files.openSubfolder(top, "new"));
        EXPECT_EQ(tree.listing(), Lines{"file"});
    }
}

TYPED_TEST(FileServicesContract, RemovesOnlyAnEmptyFolder)
{
    auto& tree = this->world.tree;
    tree.build({"empty/", "full/file", "file"});
    const FolderHandle top = this->open("");

    // The call is noexcept and returns nothing, so a full folder, a file and a missing name are
    // passed over in silence; only the tree shows what happened.
    for (const char* name : {"empty", "full", "file", "missing"}) {
        this->files.removeEmptyFolder(top, name);
    }

    const Lines removed = {"file", "full/", "full/file"};
    const Lines untouched = {"empty/", "file", "full/", "full/file"};
    EXPECT_EQ(tree.listing(), TypeParam::writes ? removed : untouched);
}

TYPED_TEST(FileServicesContract, LookUpTellsFilesApartAndKeepsEachOnesId)
{
    auto& tree = this->world.tree;
    tree.build({"a", "b", "dir/"});
    // `if constexpr` on a template argument keeps this call from being compiled for worlds that
    // cannot make such entries, so they need no addOther.
    if constexpr (TypeParam::makesOthers) {
        this->world.addOther("fifo");
    }
    const FolderHandle top = this->open("");

    // The file holds its own path, "a", hence one byte. Writing 13 bytes into it must keep its id
    // but make it another version: identity and version are separate questions.
    const FileInfo a = this->files.lookUp(top, "a");
    tree.writeFile("a", "written again");
    const FileInfo written = this->files.lookUp(top, "a");
    const FileInfo dir = this->files.lookUp(top, "dir");

    EXPECT_EQ(a.kind, FileInfo::Kind::RegularFile);
    EXPECT_EQ(a.size, 1u);
    EXPECT_EQ(a.id.fileSystem, top->id.fileSystem);
    EXPECT_NE(a.id, this->files.lookUp(top, "b").id);
    EXPECT_EQ(written.id, a.id);
    EXPECT_EQ(written.size, 13u);
    EXPECT_EQ(written.lastWrite, tree.lastWrite("a"));
    EXPECT_FALSE(written.isSameVersion(a));
    EXPECT_TRUE(written.isSameVersion(this->files.lookUp(top, "a")));
    EXPECT_EQ(dir.kind, FileInfo::Kind::Folder);
    // The scan tells folders it has entered by the ids of their listing.
    EXPECT_EQ(dir.id, this->files.openSubfolder(top, "dir")->id);
    if constexpr (TypeParam::makesOthers) {
        EXPECT_EQ(this->files.lookUp(top, "fifo").kind, FileInfo::Kind::Other);
    }
    EXPECT_EQ(this->files.lookUp(top, "missing").kind, FileInfo::Kind::Absent);
}

TYPED_TEST(FileServicesContract, ListsFoldersAndFilesOnlyWithTheirFlags)
{
    auto& tree = this->world.tree;
    // The file in dir is there to show that a listing stays at one level: `inner` is not among the
    // expected entries.
    tree.build({"dir/inner", "file", ".hidden", ".hiddenDir/"});
    this->world.hide(".hidden");
    this->world.hide(".hiddenDir");
    if constexpr (TypeParam::makesOthers) {
        this->world.addOther("fifo");
    }
    const FolderHandle top = this->open("");
    ListingProblems problems;

    std::vector<FolderEntry> entries = this->files.listFolder(top, problems);

    // No order is promised for a listing, so the entries are sorted before they are compared.
    std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    Lines described;
    for (const FolderEntry& entry : entries) {
        described.push_back(describe(entry));
        // What the listing says of an entry must agree with a look-up of the same name, as either
        // may be used to judge whether a file changed.
        EXPECT_TRUE(entry.info.isSameVersion(this->files.lookUp(top, entry.name))) << entry.name;
    }
    // The fifo, where there is one, is left out of the listing, and the two checks below show that
    // this is not reported as a problem.
    EXPECT_EQ(described, (Lines{".hidden file hidden", ".hiddenDir folder hidden", "dir folder", "file file"}));
    EXPECT_FALSE(problems.firstError);
    EXPECT_TRUE(problems.refusedLinks.empty());
}

TYPED_TEST(FileServicesContract, PublishesANewCopyWithItsContentAndTime)
{
    auto& tree = this->world.tree;
    tree.build({"A/", "B/"});
    // An ordinary time with a fraction, two close to the epoch, one of them with the largest count
    // of nanoseconds, and one past 2106, beyond what even unsigned 32-bit seconds can hold.
    const FileTime times[] = {LocalTime(2021, 3, 4, 10, 20, 30, 123456789), FileTime{100, 0}, FileTime{1, 999999999},
                              LocalTime(2110, 1, 1)};
    const FolderHandle target = this->open("B");
    const FolderHandle staging = this->files.openStaging(target);
    Lines published;
    for (std::size_t index = 0; index < std::size(times); ++index) {
        const std::string name = "f" + std::to_string(index);
        tree.writeFile("A/" + name, "content of " + name);
        tree.setLastWrite("A/" + name, times[index]);

        // As the file system keeps it: to 100 ns on Windows.
        const FileTime kept{times[index].seconds, times[index].nanoseconds / TypeParam::timeStep * TypeParam::timeStep};

        // The order matters: the copy is flushed before it is published, so that its content is
        // written out before the target's name leads to it. One staging folder serves all four
        // copies.
        const StagedCopy copy = this->stage("A", name, staging);
        this->files.flush(staging);
        this->files.publish(copy, target, name, std::nullopt, tree.path("B/" + name));

        EXPECT_EQ(copy.size, 13u);
        // The time expected is cut to the world's step by integer division: with a step of 100,
        // 123456789 ns becomes 123456700.
        EXPECT_EQ(copy.sourceLastWrite, kept);
        if constexpr (TypeParam::writes) {
            EXPECT_EQ(tree.readFile("B/" + name), "content of " + name);
            EXPECT_EQ(tree.lastWrite("B/" + name), kept);
            EXPECT_EQ(this->files.lookUp(target, name).id, copy.id) << "the very file staged is published";
            published.push_back(name + ": content of " + name);
        }
    }
    // Removed before the comparison, so that B should hold the published files alone. `published`
    // is filled only by worlds that write, so a dry run must leave B empty.
    this->files.removeStaging(target, staging);
    EXPECT_EQ(this->contentsOf("B"), published);
}

TYPED_TEST(FileServicesContract, PublishesOverTheVersionItWasComparedWith)
{
    auto& tree = this->world.tree;
    tree.writeFile("A/f", "new version");
    tree.writeFile("B/f", "compared version");
    tree.setLastWrite("B/f", compared);
    const FolderHandle target = this->open("B");
    // Taken after the write time is set and before anything is staged: this is the version the
    // publication has to find still in place.
    const FileInfo replaced = this->files.lookUp(target, "f");
    const FolderHandle staging = this->files.openStaging(target);

    const StagedCopy copy = this->stage("A", "f", staging);
    this->files.flush(staging);
    this->files.publish(copy, target, "f", replaced, tree.path("B/f"));
    this->files.removeStaging(target, staging);

    EXPECT_EQ(this->contentsOf("B"), Lines{TypeParam::writes ? "f: new version" : "f: compared version"});
    // The published file carries the source's write time, not the time of the copy. In a dry run
    // the target keeps its own.
    EXPECT_EQ(tree.lastWrite("B/f"), TypeParam::writes ? tree.lastWrite("A/f") : compared);
}

// What someone else did under the target's name between the look and the publication: the copy is refused,
// what they did stays, and the copy leaves nothing behind.
TYPED_TEST(FileServicesContract, RefusesWhenTheTargetChangedSinceItWasLookedAt)
{
    using World = TypeParam;
    // `make` receives the target folder with its final '/', so that b + "f" is the very name the
    // copy is meant for.
    struct Change {
        const char* what;
        bool targetLookedAt; // else the copy is a new file
        std::function<void(World&, const std::string& b)> make;
    };
    const Change changes[] = {
        {"FileAppearedWhereANewOneGoes", false,
         [](World& w, const std::string& b) {
             w.tree.writeFile(b + "f", "x");
         }},
        {"FolderAppearedWhereANewOneGoes", false,
         [](World& w, const std::string& b) {
             w.tree.build({b + "f/"});
         }},
        {"TargetWrittenSince", true,
         [](World& w, const std::string& b) {
             w.tree.writeFile(b + "f", "rewritten");
         }},
        {"TargetTouchedSince", true,
         [](World& w, const std::string& b) {
             w.tree.setLastWrite(b + "f", LocalTime(2001, 1, 1));
         }},
        {"TargetReplacedByAnIdenticalFile", true,
         [](World& w, const std::string& b) {
             // Content, size and write time all match the version looked at; only the file's id
             // differs. A check of size and time alone would let this one through.
             w.tree.writeFile(b + "f.new", "compared version");
             w.tree.setLastWrite(b + "f.new", compared);
             w.rename(b + "f.new", b + "f");
         }},
        {"TargetMovedAway", true,
         [](World& w, const std::string& b) {
             // The name is now free, yet publishing must still be refused, because the copy was
             // meant to replace a version that is no longer there.
             w.rename(b + "f", b + "g");
         }},
    };
    auto& tree = this->world.tree;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Each change works in its own pair of folders, so what one leaves cannot affect the next.
        const std::string a = std::string(change.what) + "/A";
        const std::string b = std::string(change.what) + "/B";
        tree.writeFile(a + "/f", "new version");
        tree.build({b + "/"});
        if (change.targetLookedAt) {
            tree.writeFile(b + "/f", "compared version");
            tree.setLastWrite(b + "/f", compared);
        }
        // The sequence is the test: look first, then let the change happen, then record B's state,
        // and only then stage and publish with the outdated look.
        const FolderHandle target = this->open(b);
        const FileInfo lookedAt = this->files.lookUp(target, "f");
        // For a new file nothing is passed, rather than the Absent look-up: that is how a caller
        // says the name must be free.
        const auto replaced = change.targetLookedAt ? std::optional(lookedAt) : std::nullopt;
        change.make(this->world, b + "/");
        const Lines changed = this->contentsOf(b);
        const FolderHandle staging = this->files.openStaging(target);
        const StagedCopy copy = this->stage(a, "f", staging);
        this->files.flush(staging);

        const auto refusal = refusalOf([&] { this->files.publish(copy, target, "f", replaced, tree.path(b + "/f")); });
        // A refused copy is still the caller's to discard; after that the staging folder can go
        // and B must equal the state recorded just after the change.
        this->files.discard(copy);
        this->files.removeStaging(target, staging);

        EXPECT_EQ(refusal, World::writes ? std::optional(CopyRefused::Reason::TargetChanged) : std::nullopt);
        EXPECT_EQ(this->contentsOf(b), changed);
    }
}

// Someone else's file under the staged copy's name is never published, nor removed with the copy.
TYPED_TEST(FileServicesContract, RefusesAStagedCopyReplacedSinceItWasWritten)
{
    auto& tree = this->world.tree;
    tree.build({"A/f", "B/"});
    const FolderHandle target = this->open("B");
    const FolderHandle staging = this->files.openStaging(target);
    const StagedCopy copy = this->stage("A", "f", staging);
    const std::string temporary = "B/.dossaro-staging/" + copy.temporaryName;
    // Windows lets no one replace a file still open for writing.
    this->files.flush(staging);
    if constexpr (TypeParam::writes) {
        // Renaming another file over the staged one keeps the name but brings a different file
        // under it. The dry run has no staged file to replace, so it skips this.
        tree.writeFile("B/other", "someone else's");
        this->world.rename("B/other", temporary);
    }

    const auto refusal = refusalOf([&] { this->files.publish(copy, target, "f", std::nullopt, tree.path("B/f")); });
    this->files.discard(copy);

    EXPECT_EQ(refusal, TypeParam::writes ? std::optional(CopyRefused::Reason::StagedCopyReplaced) : std::nullopt);
    EXPECT_FALSE(tree.exists("B/f"));
    // The staging folder is left in place on purpose: after the discard, the other file must still
    // be found there under the temporary name.
    EXPECT_EQ(tree.exists(temporary), TypeParam::writes);
}

TYPED_TEST(FileServicesContract, DiscardedCopyAndRemovedStagingLeaveNothing)
{
    auto& tree = this->world.tree;
    tree.build({"A/f", "B/"});
    const FolderHandle target = this->open("B");
    ListingProblems problems;

    const FolderHandle staging = this->files.openStaging(target);
    // Listed while the staging folder exists, to see how it looks to a scan; the staged entries
    // are likewise counted before the discard.
    const std::vector<FolderEntry> targetWhileStaging = this->files.listFolder(target, problems);
    const StagedCopy copy = this->stage("A", "f", staging);
    const std::size_t stagedEntries = this->files.listFolder(staging, problems).size();
    this->files.discard(copy);

    EXPECT_TRUE(this->files.listFolder(staging, problems).empty());
    this->files.removeStaging(target, staging);
    EXPECT_TRUE(tree.listing("B").empty());
    EXPECT_FALSE(problems.firstError);
    if constexpr (TypeParam::writes) {
        EXPECT_EQ(stagedEntries, 1u);
        ASSERT_EQ(targetWhileStaging.size(), 1u);
        EXPECT_EQ(describe(targetWhileStaging[0]), ".dossaro-staging folder hidden") << "the scan passes it over";
    }
}

TYPED_TEST(FileServicesContract, ClearStagingRemovesWhatEndedRunsLeft)
{
    auto& tree = this->world.tree;
    // The world supplies the leftover's name. Beyond the file, the staging folder itself must be
    // gone afterwards, except in a dry run.
    tree.writeFile("B/.dossaro-staging/" + TypeParam::leftoverName(), "half a copy");

    this->files.clearStaging(this->open("B"));

    EXPECT_EQ(tree.exists("B/.dossaro-staging"), !TypeParam::writes);
}

TYPED_TEST(FileServicesContract, HoldsOfOneRunNeverStandInEachOthersWay)
{
    this->world.tree.build({"A/sub/"});

    // Both holds are exclusive, one folder lies inside the other, and the first is still held when
    // the second is asked for.
    const auto outer = this->files.holdFolder(this->open("A"), true);
    const auto inner = this->files.holdFolder(this->open("A/sub"), true);

    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
}

// A run that writes into A keeps others from A, from what is inside it and above it, until it lets go; a
// dry run only reads, so it keeps out only those that would write.
TYPED_TEST(FileServicesContract, HeldFolderKeepsOtherRunsOutUntilLetGo)
{
    this->world.tree.build({"A/sub/", "B/"});
    struct Case {
        const char* folder;
        bool exclusive;
        bool meets; // the folder is A, inside it or above it
    };
    std::unique_ptr<FolderHold> held = this->files.holdFolder(this->open("A"), true);
    ASSERT_TRUE(held);
    const std::unique_ptr<FileServices> other = this->world.anotherRun();
    for (const Case& c : {Case{"A", false, true}, Case{"A", true, true}, Case{"A/sub", false, true},
                          Case{"A/sub", true, true}, Case{"", true, true}, Case{"B", true, false}}) {
        // A reader of A/sub is refused if the holder writes, but let in beside a dry run, since
        // both only read. A writer of A is refused either way, and B is always free.
        const bool refused = c.meets && (c.exclusive || TypeParam::writes);
        // A null hold means refused. A hold that is granted is a temporary, let go at the end of
        // this statement, so it cannot stand in the way of the next case.
        EXPECT_EQ(other->holdFolder(other->openFolder(this->world.tree.path(c.folder)), c.exclusive) == nullptr,
                  refused)
            << "'" << c.folder << "' " << (c.exclusive ? "written" : "read");
    }
    // Destroying the hold is what lets the folder go; the same exclusive request must then
    // succeed.
    held.reset();
    EXPECT_TRUE(other->holdFolder(other->openFolder(this->world.tree.path("A")), true));
}

TYPED_TEST(FileServicesContract, RunBesideAnotherThatWritesIsKeptOut)
{
    this->world.tree.build({"A/sub/", "B/"});
    // The roles are turned round: the other run writes in A, so even a mere reader inside A is
    // refused, in the dry run too.
    const std::unique_ptr<FileServices> other = this->world.anotherRun();
    const auto writer = other->holdFolder(other->openFolder(this->world.tree.path("A")), true);
    ASSERT_TRUE(writer);

    EXPECT_FALSE(this->files.holdFolder(this->open("A/sub"), false));
    EXPECT_FALSE(this->files.holdFolder(this->open("A"), true));
    EXPECT_TRUE(this->files.holdFolder(this->open("B"), true));
}

// Look-ups and staging come from several threads at once; each copy is its own.
TYPED_TEST(FileServicesContract, StagesFromSeveralThreadsAtOnce)
{
    auto& tree = this->world.tree;
    constexpr int threadCount = 4;
    constexpr int filesEach = 8;
    tree.build({"B/"});
    Lines expected;
    for (int file = 0; file < threadCount * filesEach; ++file) {
        // Counting from 100 gives names of equal length, f100 to f131, so their order by name is
        // their order by number and `expected` matches the listing.
        const std::string name = "f" + std::to_string(100 + file);
        tree.writeFile("A/" + name, "content " + name);
        expected.push_back(name + ": content " + name);
    }
    const FolderHandle source = this->open("A");
    const FolderHandle target = this->open("B");
    const FolderHandle staging = this->files.openStaging(target);
    // Sized before the threads start. Each thread then appends only to its own inner vector, so no
    // lock is needed.
    std::vector<std::vector<StagedCopy>> copies(threadCount);

    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        // `thread` is captured by value because the loop goes on changing it. Thread 1 takes files
        // 8 to 15, that is f108 to f115.
        threads.emplace_back([&, thread] {
            for (int file = thread * filesEach; file < (thread + 1) * filesEach; ++file) {
                const std::string name = "f" + std::to_string(100 + file);
                if (this->files.lookUp(target, name).kind == FileInfo::Kind::Absent) {
                    copies[thread].push_back(this->files.stageCopy(source, name, staging));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Comes after every join, so that one flush covers all 32 copies before the first is
    // published.
    this->files.flush(staging);
    for (int thread = 0; thread < threadCount; ++thread) {
        for (int index = 0; index < filesEach; ++index) {
            const std::string name = "f" + std::to_string(100 + thread * filesEach + index);
            // `at` throws if a thread staged fewer than its eight copies, where an unchecked index
            // would read past the end.
            this->files.publish(copies[thread].at(index), target, name, std::nullopt, tree.path("B/" + name));
        }
    }
    this->files.removeStaging(target, staging);

    EXPECT_EQ(this->contentsOf("B"), TypeParam::writes ? expected : Lines{});
}

TYPED_TEST(FileServicesContract, TellsWhetherTwoFilesHoldTheSameBytes)
{
    auto& tree = this->world.tree;
    tree.build({"A/", "B/"});
    // Longer than what is read at once, so that a difference in a later part counts.
    const std::string large(3 * 1024 * 1024 + 5, 'x');
    std::string lastByteChanged = large;
    lastByteChanged.back() = 'y';
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        bool same;
    };
    // The longer file begins with all of the other's bytes, so comparing only the common length
    // would wrongly call the two equal.
    for (const Case& c :
         {Case{"empty", "", "", true}, Case{"equal", large, large, true},
          Case{"last byte differs", large, lastByteChanged, false}, Case{"one is longer", large, large + "x", false},
          Case{"first byte differs", "abc", "xbc", false}}) {
        tree.writeFile(std::string("A/") + c.what, c.a);
        tree.writeFile(std::string("B/") + c.what, c.b);
        EXPECT_EQ(this->files.sameContents(this->open("A"), c.what, this->open("B"), c.what), c.same) << c.what;
    }
    // A missing file must be an error, not the answer "different". This uses the file `equal` that
    // the loop left in A.
    try {
        this->files.sameContents(this->open("A"), "equal", this->open("B"), "missing");
        ADD_FAILURE() << "a missing file compared";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

// Every world here but Windows tells names apart by their case. An entry tells it without writing; an empty
// folder only by a probe file, which a dry run never writes. Learning it leaves nothing behind.
TYPED_TEST(FileServicesContract, FindsANameOnlyInItsOwnCase)
{
    auto& tree = this->world.tree;
    tree.build({"dir/File", "empty/"});
    // Making and removing a probe file would change the folder's write time, so a known time is
    // set first. The look that may not write comes before the one that may, and must leave that
    // time alone.
    tree.setLastWrite("empty", compared);
    const Lines before = this->contentsOf("");

    EXPECT_EQ(this->files.ignoresCase(this->open("empty"), ProbeFile::NotWritten), std::nullopt);
    EXPECT_EQ(tree.lastWrite("empty"), compared);
    EXPECT_EQ(this->files.ignoresCase(this->open("empty"), ProbeFile::WrittenWhereNeeded),
              TypeParam::writes ? std::optional(TypeParam::ignoresCase) : std::nullopt);
    // `File` is already there to be looked up in another case, so the answer comes without a
    // probe, in a dry run as well.
    EXPECT_EQ(this->files.ignoresCase(this->open("dir"), ProbeFile::NotWritten), TypeParam::ignoresCase);
    EXPECT_EQ(this->contentsOf(""), before);
}
