/*
 * Puts the engine before folders it cannot read, paths too long for the kernel, names with control
 * characters, a stop request and trees that change under it, and checks that the journal tells
 * what happened. The tests share one shape: build A and B, run the engine, then compare the
 * journal, and where it matters the counts and the content of B. Changes during a run are made
 * from the onProgress hook, which is called as files are handled, so they fall at a known point
 * after the scan.
 */
#include "engine/DryRunFileServices.h"
#include "tests/support/AsUnprivilegedUser.h"
#include "tests/support/EngineFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

namespace {

// A tree that an unprivileged user can reach.
class UnreadableFolders : public EngineFixture {
protected:
    // The tree is made by the user running the tests, so its root must be opened before another
    // user can enter it.
    UnreadableFolders() { chmod(tree.path().c_str(), 0777); }

    void openToAll(const std::string& relative) { chmod(tree.path(relative).c_str(), 0777); }
};

} // namespace

// The locked folder holds two files, yet gives one journal line and one failure; z, which comes
// after it, is still copied.
TEST_F(UnreadableFolders, EachIsReportedOnceAndTheRestIsCopied)
{
    tree.build({"A/a.txt", "A/locked/secret.txt", "A/locked/inner.txt", "A/z/z.txt", "B/"});
    for (const char* folder : {"A", "A/z", "B", "data"}) {
        openToAll(folder);
    }
    // Closed last, once its files are in it. Mode 0 does not stop root, hence the run as an
    // unprivileged user.
    chmod(tree.path("A/locked").c_str(), 0);

    AsUnprivilegedUser([&] {
        engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
        EXPECT_EQ(ui.journal,
                  (Lines{"Échec de la lecture du répertoire " + tree.path("A") + "/locked/ : Permission denied.",
                         "Fichier a.txt copié dans B car il n'existait pas.", "Répertoire " + folderB("z/") + " créé.",
                         "Fichier z/z.txt copié dans B car il n'existait pas."}));
        EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée. 1 échec(s), voir le journal."});
    });
}

TEST_F(UnreadableFolders, ChosenFolderThatCannotBeReadIsAFailureNotAnEmptyTree)
{
    tree.build({"A/a.txt", "B/"});
    openToAll("B");
    chmod(tree.path("A").c_str(), 0);

    AsUnprivilegedUser([&] {
        const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
        EXPECT_EQ(ui.journal, Lines{"Échec de la lecture du répertoire " + tree.path("A") + "/ : Permission denied."});
        // Counted as well as written down, so that a caller looking at the outcome alone can tell
        // this from a run that had nothing to do.
        EXPECT_EQ(outcome.failures, 1u);
    });
}

TEST_F(EngineFixture, TreeDeeperThanAnyPathIsCopiedInFull)
{
    // 50 levels of 100-byte names: paths of over 5,000 bytes, beyond what the kernel takes whole.
    const std::string name(100, 'd');
    int fd = open(tree.path("A").c_str(), O_RDONLY | O_DIRECTORY);
    std::string relative;
    // Each level is made and opened relative to the one above, so the kernel is given 100 bytes at
    // a time. The parent is closed once its child is open, which keeps one descriptor in use
    // whatever the depth.
    for (int level = 0; level < 50; ++level) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        relative += name + "/";
    }
    const int file = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(file, "bottom", 6), 6);
    close(file);
    close(fd);

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    // Fifty folders are made in B, but the journal has one line for them, naming the deepest.
    EXPECT_EQ(ui.journal, (Lines{"Répertoire " + folderB(relative) + " créé.",
                                 "Fichier " + relative + "deep.txt copié dans B car il n'existait pas."}));
    EXPECT_EQ(outcome.failures, 0u);
    fd = open(tree.path("B").c_str(), O_RDONLY | O_DIRECTORY);
    // B is walked down the same way, since its full path could not be opened either.
    for (int level = 0; level < 50; ++level) {
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0) << "level " << level;
    }
    // Zeroed and longer than the six bytes read, so the content ends in a null for the comparison
    // below.
    char content[16] = {};
    const int copied = openat(fd, "deep.txt", O_RDONLY);
    EXPECT_EQ(read(copied, content, sizeof content), 6);
    EXPECT_STREQ(content, "bottom");
    close(copied);
    close(fd);
}

TEST_F(EngineFixture, NamesCannotForgeJournalLines)
{
    // Written out raw, the part after the line break would look like a failure of its own, about a
    // file that does not exist.
    const std::string forged = "a\nÉchec de la copie du fichier payroll.xlsx dans B : Permission denied.";
    const std::string names[] = {forged, "tab\there", "esc\x1b[31mred", std::string("latin1 \xe9t\xe9"), "del\x7f"};
    for (const std::string& name : names) {
        tree.writeFile("A/" + name, name);
    }

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    // Line breaks, tabs, escape and delete come out as visible codes, while the two bytes \xe9,
    // which are not valid UTF-8, pass unchanged. The lines follow the order of the names, not that
    // in which the files were made.
    EXPECT_EQ(
        ui.journal,
        (Lines{"Fichier a\\nÉchec de la copie du fichier payroll.xlsx dans B : Permission denied. copié dans B car "
               "il n'existait pas.",
               "Fichier del\\x7F copié dans B car il n'existait pas.",
               "Fichier esc\\x1B[31mred copié dans B car il n'existait pas.",
               "Fichier latin1 \xe9t\xe9 copié dans B car il n'existait pas.",
               "Fichier tab\\there copié dans B car il n'existait pas."}));
    for (const std::string& name : names) {
        EXPECT_EQ(tree.readFile("B/" + name), name) << "the copy keeps its real name";
    }
}

TEST_F(EngineFixture, StopPublishesWhatIsStagedAndSaysSo)
{
    for (int number = 0; number < 40; ++number) {
        tree.writeFile("A/f" + std::to_string(100 + number), "content");
    }
    ui.onProgress = [&](const PassProgress& progress) {
        // The stop is asked for from within the run, when the tenth of forty files has been
        // handled.
        if (progress.handled == 10) {
            engine.requestStop();
        }
    };

    const RunOutcome outcome = engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    // Ten copies, f100 to f109, and the line that tells of the stop.
    ASSERT_EQ(ui.journal.size(), 11u);
    EXPECT_EQ(ui.journal.back(), "Arrêt demandé.");
    EXPECT_EQ(ui.statuses, Lines{"Synchronisation interrompue."});
    EXPECT_TRUE(outcome.interrupted);
    Lines published;
    for (int number = 0; number < 10; ++number) {
        const std::string name = "f" + std::to_string(100 + number);
        EXPECT_EQ(ui.journal[number], "Fichier " + name + " copié dans B car il n'existait pas.");
        published.push_back(name);
    }
    // What was copied before the stop is kept under its real name; the thirty files not reached
    // are absent.
    EXPECT_EQ(tree.listing("B"), published) << "no temporary is left";
    // The request ends with its run: the next run goes through.
    ui.onProgress = nullptr;
    // Without the reset above, the hook would ask for a stop again at the tenth file.
    EXPECT_FALSE(engine.SyncFolders(SynchroniseBoth, chosenA, chosenB).interrupted);
}

TEST_F(EngineFixture, SourceSwappedForAFifoAfterTheScanFailsWithoutHanging)
{
    tree.build({"A/a", "A/b", "A/c"});
    ui.onProgress = [&](const PassProgress& progress) {
        if (progress.handled == 1) {
            // The scan has already seen b as a file. Opening a FIFO to read normally waits for a
            // writer, and none ever comes here, so a plain open would block the run.
            unlink(tree.path("A/b").c_str());
            mkfifo(tree.path("A/b").c_str(), 0644);
        }
    };

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{"Fichier a copié dans B car il n'existait pas.",
                                 "Échec de la copie du fichier b dans B : Invalid argument.",
                                 "Fichier c copié dans B car il n'existait pas."}));
}

TEST_F(EngineFixture, TargetFolderRenamedDuringTheRunKeepsReceivingItsFiles)
{
    tree.build({"A/d000/f1", "A/d000/f2", "A/d000/f3", "A/d001/g", "B/d000/"});
    ui.onProgress = [&](const PassProgress& progress) {
        if (progress.handled == 1) {
            // Renamed after f1 has been handled, with f2 and f3 still to come.
            rename(tree.path("B/d000").c_str(), tree.path("B/renamed").c_str());
        }
    };

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_FALSE(outcome.interrupted);
    EXPECT_EQ(outcome.failures, 0u);
    // The files follow the folder itself and not its name: all three are in renamed, and no second
    // d000 is made. d001, which did not exist yet, is made in B as usual.
    EXPECT_EQ(tree.listing("B"), (Lines{"d001/", "d001/g", "renamed/", "renamed/f1", "renamed/f2", "renamed/f3"}));
}

TEST_F(EngineFixture, DryRunForeseesAFileWhereAFolderMustBeMade)
{
    // A file made by build holds its own path: "A/2001/a.jpg" is 12 characters, the 12 bytes in
    // the journal line below.
    tree.build({"A/2001/a.jpg"});
    tree.writeFile("B/2001", "a file, not a folder");
    DryRunFileServices dryFiles(std::make_unique<LinuxFileServices>());

    SyncEngine(ui, dryFiles).SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{"Échec de la création du répertoire " + folderB("2001/") + " : File exists.",
                                 "1 fichier (12 octets) ne pourra pas être copié : son dossier sur B ne peut être ni "
                                 "ouvert ni créé."}));
}

TEST_F(EngineFixture, FolderReachedThroughMoreLinksThanOnePathMayHoldIsCopied)
{
    // A/next -> hop0, hop0/next -> ../hop1, …: the file lies 45 links deep.
    constexpr int hops = 45;
    // Linux follows at most 40 links while resolving one path, so 45 cannot be crossed in a single
    // open.
    tree.build({"hops/"});
    for (int hop = 0; hop < hops; ++hop) {
        tree.build({"hops/hop" + std::to_string(hop) + "/"});
        // The first link lies in A, each later one in the folder that the link before it leads to:
        // for hop 2, hops/hop1/next leads to hops/hop2.
        const std::string from =
            hop == 0 ? tree.path("A/next") : tree.path("hops/hop" + std::to_string(hop - 1) + "/next");
        ASSERT_EQ(symlink(tree.path("hops/hop" + std::to_string(hop)).c_str(), from.c_str()), 0);
    }
    tree.writeFile("hops/hop" + std::to_string(hops - 1) + "/far.txt", "far");

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(outcome.failures, 0u);
    // One line for the folders made and one for the file.
    ASSERT_EQ(ui.journal.size(), 2u);
    std::string far;
    for (int hop = 0; hop < hops; ++hop) {
        far += "next/";
    }
    EXPECT_EQ(ui.journal.back(), "Fichier " + far + "far.txt copié dans B car il n'existait pas.");
}
