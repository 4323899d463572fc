#pragma once

#include "engine/FileServices.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Folders and files held in memory, the world of MemoryFileServices: each run of a test gets services of
// its own over one tree. Paths are relative to the tree's root, as TempTree's are.
class MemoryTree {
public:
    // What a file system of its own is like.
    struct Drive {
        FileSystemTraits traits{};
        bool ignoresCase = false; // names are found whatever the case of their ASCII letters
        std::string volume{};     // its identity; none when empty
    };

    // One folder, file, or something that is neither (a FIFO).
    struct Node {
        enum class Kind { File, Folder, Other };
        Kind kind = Kind::File;
        FileId id;
        std::weak_ptr<Node> parent;
        std::string content;
        FileTime lastWrite;
        std::map<std::string, std::shared_ptr<Node>> children;
        // Folders whose file system is not their parent's, and what that file system is like.
        bool fileSystemTop = false;
        Drive drive{};
        // The run that staged this file; 0 for one it did not.
        std::uint64_t stagedBy = 0;
        // The runs using this folder for staging, once for each time it was opened.
        std::multiset<std::uint64_t> stagingRuns;
    };

    // What is held for a run, by MemoryFileServices::holdFolder.
    struct Hold {
        std::uint64_t run;
        std::weak_ptr<const Node> folder;
        bool exclusive;
    };

    // A version a copy replaced, as it was kept.
    struct KeptVersion {
        std::string path;
        std::string content;
        FileTime lastWrite;
    };

    MemoryTree();
    MemoryTree(const MemoryTree&) = delete;
    MemoryTree& operator=(const MemoryTree&) = delete;

    // The absolute path of a place in the tree: "/" for its root.
    std::string path(const std::string& relative = "") const;

    // As TempTree::build: "a/b.txt" makes a file holding its own relative path, "a/c/" only a folder.
    void build(std::initializer_list<std::string> entries);
    // Writes the file in place, as a program would: an existing file keeps its identity.
    void writeFile(const std::string& relative, const std::string& content);
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    void setLastWrite(const std::string& relative, FileTime time);
    FileTime lastWrite(const std::string& relative) const;
    // Puts something that is neither a folder nor a file (a FIFO) there.
    void addOther(const std::string& relative);
    // Moves a name over whatever stands at `to`, as rename does.
    void rename(const std::string& from, const std::string& to);
    // The existing folder and everything below it become a file system of their own.
    void makeFileSystemTop(const std::string& relative) { makeFileSystemTop(relative, Drive()); }
    void makeFileSystemTop(const std::string& relative, Drive drive);
    // Every file and folder below `relative`, as relative paths in name order; folders end in '/'.
    std::vector<std::string> listing(const std::string& relative = "") const;
    // The versions copies replaced, in the order they were.
    std::vector<KeptVersion> keptVersions() const;

    // An errno value, 0 for none: while set, no run can make its holds known to others, as when the
    // system's registry is full, and holdFolder throws it.
    std::atomic<int> registryFailure = 0;
    // The probe files MemoryFileServices::ignoresCase wrote and removed: each would change a real folder's last
    // write.
    std::atomic<std::size_t> caseProbes = 0;

private:
    friend class MemoryFileServices;

    // The names of a path's folders and file, without empty ones.
    static std::vector<std::string> namesOf(const std::string& path);
    std::shared_ptr<Node> find(const std::string& relative) const;
    std::shared_ptr<Node> findFolderOf(const std::string& relative, std::string& name) const;
    std::shared_ptr<Node> makeFolders(const std::string& relative);
    std::shared_ptr<Node> addNode(const std::shared_ptr<Node>& folder, const std::string& name, Node::Kind kind);
    FileId newId(FileSystemId fileSystem) { return {fileSystem, nextFile++}; }

    mutable std::mutex mutex;
    std::shared_ptr<Node> root;
    std::uint64_t nextFile = 1;
    std::uint64_t nextFileSystem = 1;
    std::uint64_t nextRun = 1;
    std::set<std::uint64_t> liveRuns;
    std::list<Hold> holds;
    std::vector<KeptVersion> kept;
};
