/*
 * Runs ScanFolder over temporary trees and checks which files it reports, in which order, and what
 * it skips or stops at. Most tests go through the fixture's scan(), which turns the reported paths
 * into short ones relative to the tree; the others pass their own callback to see the folder text,
 * the entry or the effect of returning false. Disk access goes through a FaultyFileServices laid
 * over the real services, so a test can set onListing to alter a folder's listing before the scan
 * uses it.
 */
#include "engine/Dirscan.h"
#include "platform/linux/LinuxFileServices.h"
#include "tests/engine/FaultyFileServices.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

class ScanFolderTest : public testing::Test {
protected:
    // The files the scan reports, relative to the tree, in the order reported; the folders it could not read
    // go to `failures`.
    std::vector<std::string> scan(const std::string& start, const std::string& mask = "*.*",
                                  std::optional<FileId> skip = std::nullopt)
    {
        std::vector<std::string> found;
        ScanFolder(
            services, start, mask,
            [&](const std::string& Folder, const TSearchRec& Entry) {
                EXPECT_TRUE(Folder.ends_with('/'));
                // Folder already ends with a slash, so the name is simply appended. The extra 1
                // drops the slash after the tree's own path: with a tree at /tmp/x, /tmp/x/A/ and
                // a.txt give A/a.txt.
                found.push_back((Folder + Entry.Name).substr(tree.path().size() + 1));
                return true;
            },
            skip,
            [&](const std::string& Folder, const std::string& reason) {
                failures.push_back(Folder.substr(tree.path().size() + 1) + " : " + reason);
            });
        return found;
    }

    // The folder must exist and open, as the result is dereferenced at once.
    FileId idOf(const std::string& folder) { return services.openFolder(folder)->id; }

    LinuxFileServices files;
    // Built from files, so it has to be declared after it.
    FaultyFileServices services{files};
    TempTree tree;
    // Adds up over all scans of one test; nothing clears it in between.
    std::vector<std::string> failures;
};

} // namespace

TEST_F(ScanFolderTest, ReportsEachFoldersFilesBeforeItsSubfoldersInNameOrder)
{
    tree.build({"A/b.txt", "A/a.txt", "A/noext", "A/.dotfile", "A/z/1", "A/z/y/2", "A/c/3", "A/c/.hidden/4", "A/empty/",
                "A/.git/config"});
    // The dot file is reported, but the folders .hidden and .git are not entered. A's own files
    // come first, then c before z, and z/1 before the deeper z/y/2.
    EXPECT_EQ(scan(tree.path("A")),
              (std::vector<std::string>{"A/.dotfile", "A/a.txt", "A/b.txt", "A/noext", "A/c/3", "A/z/1", "A/z/y/2"}));
}

TEST_F(ScanFolderTest, HandsTheSameFolderTextsWithOrWithoutTrailingSeparator)
{
    tree.build({"A/f", "A/s/g"});
    std::vector<std::string> folders;
    for (const std::string& start : {tree.path("A"), tree.path("A") + "/"}) {
        ScanFolder(services, start, "*.*", [&](const std::string& Folder, const TSearchRec&) {
            folders.push_back(Folder);
            return true;
        });
    }
    const std::string a = tree.path("A") + "/";
    // One call per file, so each start gives A/ for f and A/s/ for g.
    EXPECT_EQ(folders, (std::vector<std::string>{a, a + "s/", a, a + "s/"}));
}

TEST_F(ScanFolderTest, ReportsOnlyRegularFilesAndFollowsLinks)
{
    tree.build({"A/plain", "A/sub/inner", "outside/linked", "A/.dossaro~plain"});
    ASSERT_EQ(mkfifo(tree.path("A/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", tree.path("A/dangling").c_str()), 0);
    ASSERT_EQ(symlink("plain", tree.path("A/to-file").c_str()), 0);
    ASSERT_EQ(symlink("../outside", tree.path("A/to-folder").c_str()), 0);
    // Leads from A/sub back to A, the folder being scanned.
    ASSERT_EQ(symlink("..", tree.path("A/sub/loop").c_str()), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = tree.path("A/socket");
    // Strictly less, to leave room for the terminating null that strcpy writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket file in A.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The FIFO would block the scan if it were opened; the loop would never end if it were entered.
    EXPECT_EQ(scan(tree.path("A")), (std::vector<std::string>{"A/.dossaro~plain", "A/plain", "A/to-file", "A/sub/inner",
                                                              "A/to-folder/linked"}));
    close(sock);
}

TEST_F(ScanFolderTest, FillsTheEntryFromTheFile)
{
    tree.writeFile("A/.hidden", "12345");
    tree.setLastWrite("A/.hidden", LocalTime(2001, 7, 14, 13, 45, 30));
    std::vector<TSearchRec> entries;
    ScanFolder(services, tree.path("A"), "*.*", [&](const std::string&, const TSearchRec& Entry) {
        entries.push_back(Entry);
        return true;
    });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, ".hidden");
    EXPECT_EQ(entries[0].Size, 5u);
    EXPECT_EQ(entries[0].SizeInBytes, 5u);
    // The leading dot alone makes the file hidden; equality also rules out any other attribute.
    EXPECT_EQ(entries[0].Attr, faHidden);
    EXPECT_EQ(entries[0].LastWrite, LocalTime(2001, 7, 14, 13, 45, 30));
}

TEST_F(ScanFolderTest, StopsTheWholeWalkWhenTheCallbackSaysSo)
{
    // A and A/s hold no files themselves, so the first call comes from two levels down and its
    // false has to end the walk at every level above. Otherwise the other two files would bring
    // the count to 3.
    tree.build({"A/s/t/deep", "A/s/u/other", "A/v/last"});
    int calls = 0;
    ScanFolder(services, tree.path("A"), "*.*", [&](const std::string&, const TSearchRec&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(ScanFolderTest, MaskFiltersFilesButEveryFolderIsEntered)
{
    tree.build({"A/a.txt", "A/b.jpg", "A/s/c.txt", "A/s.jpg/d.txt"});
    // The folder s.jpg does not match *.txt, yet its d.txt is reported.
    EXPECT_EQ(scan(tree.path("A"), "*.txt"), (std::vector<std::string>{"A/a.txt", "A/s/c.txt", "A/s.jpg/d.txt"}));
}

TEST_F(ScanFolderTest, LeavesOutTheFolderToSkipWhateverPathReachesIt)
{
    tree.build({"A/f", "A/B/copied-before", "A/s/g"});
    ASSERT_EQ(symlink("../B", tree.path("A/s/again").c_str()), 0);
    // The skipped folder is given by id, not by path, so it is left out both as A/B and through
    // the link A/s/again.
    EXPECT_EQ(scan(tree.path("A"), "*.*", idOf(tree.path("A/B"))), (std::vector<std::string>{"A/f", "A/s/g"}));
}

TEST_F(ScanFolderTest, EmptyOrUnreadableStartReportsNothing)
{
    tree.build({"A/"});
    EXPECT_TRUE(scan(tree.path("A")).empty());
    EXPECT_TRUE(scan(tree.path("missing")).empty());
}

// Faults no real folder shows on demand: a listing cut short by a read error, and a subfolder swapped for a
// link to its parent between the listing and its opening.
TEST_F(ScanFolderTest, ListingCutShortIsReportedOnceAndWhatWasListedIsScanned)
{
    tree.build({"A/a", "A/sub/b", "A/sub/c", "A/sub/deeper/d"});
    services.onListing = [](std::vector<FolderEntry>& entries, ListingProblems& problems) {
        // Only the listing of A/sub holds c, so erase_if returns 1 there and 0 for the other
        // folders, and just that one listing gets the error.
        if (std::erase_if(entries, [](const FolderEntry& entry) { return entry.name == "c"; }) != 0) {
            problems.firstError = std::make_error_code(std::errc::io_error);
        }
    };
    EXPECT_EQ(scan(tree.path("A")), (std::vector<std::string>{"A/a", "A/sub/b", "A/sub/deeper/d"}));
    EXPECT_EQ(failures, std::vector<std::string>{"A/sub/ : Input/output error"});
}

TEST_F(ScanFolderTest, FolderSwappedForALinkToItsParentIsNotEnteredAgain)
{
    tree.build({"A/f", "A/sub/g"});
    ASSERT_EQ(symlink("..", tree.path("A/sub/loop").c_str()), 0);
    int listings = 0;
    services.onListing = [&](std::vector<FolderEntry>& entries, ListingProblems&) {
        // Two folders are expected to be listed. Past ten listings the test fails and empties each
        // further one, so that a walk caught in the loop still comes to an end.
        if (++listings > 10) {
            ADD_FAILURE() << "the loop was entered";
            entries.clear();
        }
        for (FolderEntry& entry : entries) {
            if (entry.name == "loop") {
                // The listed id no longer matches A's, so checking it cannot reveal the loop; the
                // scan has to notice once the folder is opened.
                entry.info.id.file = 0; // as the folder listed there was, before the swap
            }
        }
    };
    EXPECT_EQ(scan(tree.path("A")), (std::vector<std::string>{"A/f", "A/sub/g"}));
    // The loop is passed over silently, not reported as a folder that could not be read.
    EXPECT_TRUE(failures.empty());
}
