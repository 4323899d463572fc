#include "engine/FileList.h"
#include "platform/posix/PosixFolder.h"
#include "tests/engine/MemoryEngineFixture.h"
#include "tests/support/EngineFixture.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <optional>

namespace {

struct Decision {
    const char* what;
    FileTime source;
    std::optional<FileTime> target; // none: no file under B
    const char* line;               // nullptr: the file is left alone
};

const FileTime recent = LocalTime(2021, 3, 4, 10, 20, 30, 123456789);

// What is copied is decided from times alone: a tree in memory shows it.
class UpdateDecision : public MemoryEngineFixture, public testing::WithParamInterface<Decision> {};

// What was kept of each version a copy replaced: its path and content.
Lines keptVersions(const MemoryTree& tree)
{
    Lines kept;
    for (const MemoryTree::KeptVersion& version : tree.keptVersions()) {
        kept.push_back(version.path + ": " + version.content);
    }
    return kept;
}

} // namespace

TEST_P(UpdateDecision, CopiesWhatIsMissingOrOlderAndNothingElse)
{
    const Decision& d = GetParam();
    tree.writeFile("A/f.jpg", "new content");
    tree.setLastWrite("A/f.jpg", d.source);
    if (d.target) {
        tree.writeFile("B/f.jpg", "old content");
        tree.setLastWrite("B/f.jpg", *d.target);
    }

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, d.line ? Lines{d.line} : Lines{});
    EXPECT_EQ(tree.readFile("B/f.jpg"), d.line ? "new content" : "old content");
    EXPECT_TRUE(tree.lastWrite("B/f.jpg") == (d.line ? d.source : *d.target));
    EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée."});
    const bool replaced = d.line && d.target;
    EXPECT_EQ(keptVersions(tree), replaced ? Lines{"/B/f.jpg: old content"} : Lines{});
    EXPECT_EQ(tree.listing("B"), Lines{"f.jpg"}) << "nothing staged is left";
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateDecision,
                         testing::Values(Decision{"Missing", recent, std::nullopt,
                                                  "Fichier f.jpg copié dans B car il n'existait pas."},
                                         Decision{"OneStepOlder", recent, FileTime{recent.seconds - 2, 0},
                                                  "Fichier f.jpg mis à jour dans B car était plus récent dans A."},
                                         Decision{"SameTwoSecondStep", LocalTime(2021, 3, 4, 10, 20, 31),
                                                  LocalTime(2021, 3, 4, 10, 20, 30), nullptr},
                                         Decision{"TargetNewer", recent, FileTime{recent.seconds + 60, 0}, nullptr},
                                         Decision{"TargetBefore1980", recent, LocalTime(1975, 1, 1),
                                                  "Fichier f.jpg mis à jour dans B car était plus récent dans A."},
                                         Decision{"Both1970Equal", FileTime{10, 5}, FileTime{10, 5}, nullptr},
                                         Decision{"Both1970TargetOlder", FileTime{100, 0}, FileTime{10, 0},
                                                  "Fichier f.jpg mis à jour dans B car était plus récent dans A."},
                                         Decision{"Source1970TargetMissing", FileTime{100, 0}, std::nullopt,
                                                  "Fichier f.jpg copié dans B car il n'existait pas."},
                                         Decision{"SourceAfter2107", LocalTime(2110, 1, 1), recent,
                                                  "Fichier f.jpg mis à jour dans B car était plus récent dans A."}),
                         [](const auto& info) { return std::string(info.param.what); });

// Each copy is staged on the file system of its target: only there can it be renamed into place.
TEST_F(MemoryEngineFixture, StagesEachCopyOnTheFileSystemOfItsTarget)
{
    tree.build({"A/top.txt", "A/drive/old.jpg", "A/drive/photos/new.jpg", "B/drive/"});
    tree.writeFile("B/drive/old.jpg", "version 1");
    tree.setLastWrite("B/drive/old.jpg", LocalTime(2020, 1, 1));
    tree.makeFileSystemTop("B/drive");

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{"Fichier top.txt copié dans B car il n'existait pas.",
                                 "Fichier drive/old.jpg mis à jour dans B car était plus récent dans A.",
                                 "Répertoire /B/drive/photos/ créé.",
                                 "Fichier drive/photos/new.jpg copié dans B car il n'existait pas."}));
    EXPECT_EQ(tree.listing("B"),
              (Lines{"drive/", "drive/old.jpg", "drive/photos/", "drive/photos/new.jpg", "top.txt"}));
    EXPECT_EQ(keptVersions(tree), Lines{"/B/drive/old.jpg: version 1"});
}

TEST_F(EngineFixture, CreatesEachFolderChainOnceWithOneLine)
{
    tree.build({"A/x/g", "A/x/y/z/f1", "A/x/y/z/f2", "A/empty/", "A/.hidden/secret"});
    chosenB = tree.path("B/new/deeper");

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    const std::string b = tree.path("B/new/deeper/");
    EXPECT_EQ(ui.journal, (Lines{"Dossier caché non copié : .hidden", "Répertoire " + b + "x/ créé.",
                                 "Fichier x/g copié dans B car il n'existait pas.", "Répertoire " + b + "x/y/z/ créé.",
                                 "Fichier x/y/z/f1 copié dans B car il n'existait pas.",
                                 "Fichier x/y/z/f2 copié dans B car il n'existait pas."}));
    EXPECT_EQ(tree.listing("B"), (Lines{"new/", "new/deeper/", "new/deeper/x/", "new/deeper/x/g", "new/deeper/x/y/",
                                        "new/deeper/x/y/z/", "new/deeper/x/y/z/f1", "new/deeper/x/y/z/f2"}));
}

TEST_F(EngineFixture, CopyCarriesPermissionsAndTimeAndLeavesNoTemporary)
{
    std::string content;
    for (int line = 0; content.size() <= (3 << 20); ++line) {
        content += std::to_string(line) + '\n';
    }
    tree.writeFile("A/report.pdf", content);
    // Bits that the usual umask takes away, and a set-user bit that a copy must not carry.
    chmod(tree.path("A/report.pdf").c_str(), 04666);
    tree.setLastWrite("A/report.pdf", recent);
    // What a killed earlier run left behind.
    tree.writeFile("B/.dossaro-staging/" + EndedRunsStagedName(), "half");

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    struct stat status {};
    ASSERT_EQ(stat(tree.path("B/report.pdf").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    EXPECT_EQ(FileTimeOf(status.st_mtim), recent);
    EXPECT_EQ(tree.readFile("B/report.pdf"), content);
    EXPECT_EQ(tree.listing("B"), Lines{"report.pdf"});
    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
    EXPECT_TRUE(ui.journal.empty()) << "a copy must compare equal to its source";
}

TEST_F(EngineFixture, FolderWhereTheTargetFileShouldBeIsAFailureNotACopy)
{
    tree.build({"A/photo.jpg", "A/other.jpg", "B/photo.jpg/kept"});

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{"Fichier other.jpg copié dans B car il n'existait pas.",
                                 "Échec de la copie du fichier photo.jpg dans B : Is a directory."}));
    EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée. 1 échec(s), voir le journal."});
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(tree.listing("B"), (Lines{"other.jpg", "photo.jpg/", "photo.jpg/kept"}));
}

TEST_F(EngineFixture, FullDiskKeepsTheOldTargetIntact)
{
    tree.build({"B/mnt/"});
    const std::string mountPoint = tree.path("B/mnt");
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    tree.writeFile("B/mnt/big.bin", "old version");
    tree.setLastWrite("B/mnt/big.bin", LocalTime(2000, 1, 1));
    tree.writeFile("A/big.bin", std::string(256 * 1024, 'x'));
    chosenB = mountPoint;

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Plus de place sur B : 1 fichiers (262 ko) n'ont pas été copiés."});
    EXPECT_EQ(tree.readFile("B/mnt/big.bin"), "old version");
    EXPECT_EQ(tree.listing("B/mnt"), Lines{"big.bin"});
    umount(mountPoint.c_str());
}

TEST_F(EngineFixture, SourceThatVanishedAfterTheScan)
{
    tree.build({"A/gone-with-copy", "A/gone-without-copy", "A/stays", "B/gone-with-copy"});
    ui.onProgress = [&](const PassProgress& progress) {
        if (progress.total == 0 && progress.found == 3) {
            unlink(tree.path("A/gone-with-copy").c_str());
            unlink(tree.path("A/gone-without-copy").c_str());
        }
    };

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{"Échec de la copie du fichier gone-without-copy dans B : No such file or directory.",
                                 "Fichier stays copié dans B car il n'existait pas."}));
    EXPECT_FALSE(outcome.interrupted);
    EXPECT_EQ(tree.readFile("B/gone-with-copy"), "B/gone-with-copy");
}

// A link leads to the folder it names: a pair through one is refused as the same pair spelt plainly would be,
// before any copy, in every mode.
TEST_F(EngineFixture, FoldersOverlappingThroughALinkAreRefused)
{
    struct Case {
        std::string folderA;
        std::string folderB;
        std::string refusal;
    };
    tree.build({"A/f", "A/sub/g"});
    ASSERT_EQ(symlink(tree.path("A").c_str(), tree.path("toA").c_str()), 0);
    const Lines before = tree.listing();
    for (const Case& c : {
             Case{chosenA, tree.path("toA"), "A et B sont le même répertoire : " + tree.path("toA")},
             Case{chosenA, tree.path("toA/sub"), "B est à l'intérieur de A : " + tree.path("toA/sub")},
             Case{tree.path("toA/sub"), chosenA, "A est à l'intérieur de B : " + tree.path("toA/sub")},
         }) {
        for (const SyncMode mode : {UpdateBFromA, UpdateAFromB, SynchroniseBoth}) {
            const RunOutcome outcome = engine.SyncFolders(mode, c.folderA, c.folderB);

            EXPECT_FALSE(outcome.started) << c.folderB << " " << mode;
            EXPECT_EQ(outcome.refusal, c.refusal) << mode;
        }
    }
    // A target not there yet, below a link to the source: it is found through the folder above it that exists.
    const std::string backup = tree.path("toA/backup");
    for (const SyncMode mode : {UpdateBFromA, SynchroniseBoth}) {
        EXPECT_EQ(engine.SyncFolders(mode, chosenA, backup).refusal, "B est à l'intérieur de A : " + backup) << mode;
    }
    EXPECT_TRUE(ui.journal.empty());
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_EQ(tree.listing(), before);
}

TEST_F(EngineFixture, KeepsTheFileListOfTheLastPassInScanOrder)
{
    tree.build({"A/b", "A/a", "A/s/c", "B/d"});

    engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    const FileList& list = engine.fileList();
    ASSERT_EQ(list.size(), 4u);
    const std::string b = folderB();
    EXPECT_EQ(list[0], b + "a");
    EXPECT_EQ(list[1], b + "b");
    EXPECT_EQ(list[2], b + "d");
    EXPECT_EQ(list[3], b + "s/c");
}

// Cut to fit next to ".trashinfo", such a name would have no trash name left.
TEST_F(EngineFixture, NameOfContinuationBytesOnlyIsUpdatedAndItsVersionKept)
{
    const std::string name(255, '\x80');
    tree.writeFile("B/" + name, "old");
    tree.setLastWrite("B/" + name, LocalTime(2020, 1, 1));
    tree.writeFile("A/" + name, "new");

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Fichier " + name + " mis à jour dans B car était plus récent dans A."});
    EXPECT_EQ(tree.readFile("B/" + name), "new");
    EXPECT_EQ(tree.readFile("data/Trash/files/fichier"), "old");
    EXPECT_TRUE(tree.exists("data/Trash/info/fichier.trashinfo"));
}
