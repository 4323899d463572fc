#pragma once

#include "engine/FileServices.h"
#include "tests/support/MemoryTree.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// File services over a MemoryTree, one run's, for tests that need no real file system. They answer as the
// POSIX services do for everything the engine can see; there are no links, no permission bits but
// read-only, and file systems are told apart by their ids alone. Replaced versions go to the tree's list.
class MemoryFileServices : public FileServices {
public:
    // `tree` must outlive the services.
    explicit MemoryFileServices(MemoryTree& tree);
    ~MemoryFileServices() override;

    char separator() const override { return '/'; }
    std::string absolutePath(const std::string& path) override;
    FolderHandle openFolder(const std::string& path) override;
    std::string pathOf(const FolderHandle& folder) override;
    FolderHandle createFolderPath(const std::string& path, const FolderHandle& like) override;
    FolderHandle openSubfolder(const FolderHandle& parent, const std::string& name) override;
    FolderHandle createSubfolder(const FolderHandle& parent, const std::string& name,
                                 const FolderHandle& like) override;
    void removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept override;
    FileInfo lookUp(const FolderHandle& folder, const std::string& name) override;
    std::vector<FolderEntry> listFolder(const FolderHandle& folder, ListingProblems& problems) override;
    // Memory never runs out: it tells no size, as some FUSE drivers do.
    FreeSpace freeSpace(const FolderHandle&) override { return {}; }
    FileSystemTraits traitsOf(const FolderHandle& folder) override;
    std::optional<bool> ignoresCase(const FolderHandle& folder, ProbeFile probe) override;
    bool sameContents(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
                      const std::string& nameB) override;
    std::optional<VolumePlace> volumePlaceOf(const FolderHandle& folder) override;
    std::unique_ptr<FolderHold> holdFolder(const FolderHandle& folder, bool exclusive) override;
    void clearStaging(const FolderHandle& top) override;
    FolderHandle openStaging(const FolderHandle& top) override;
    void removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept override;
    StagedCopy stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                         const FolderHandle& staging) override;
    void flush(const FolderHandle& staging) override;
    void publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                 const std::optional<FileInfo>& replaced, const std::string& absolutePath) override;
    void discard(const StagedCopy& copy) noexcept override;

    // How many times openFolder was asked for the folder at `path`, there or not, however the path was spelt.
    std::size_t opensOf(const std::string& path) const;

private:
    using Node = MemoryTree::Node;

    FolderHandle openAt(const std::shared_ptr<Node>& start, const std::string& path) const;
    bool meetsAnotherRun(const Node& folder, bool exclusive) const;
    void removeLeftovers(const std::shared_ptr<Node>& top) const;
    void removeIfUnused(const std::shared_ptr<Node>& top, const std::shared_ptr<Node>& staging) const;

    MemoryTree& tree;
    const std::uint64_t run;
    // By the names of each path openFolder was given; guarded by the tree's mutex.
    std::map<std::vector<std::string>, std::size_t> opens;
    std::uint64_t temporaries = 0;
};
