#pragma once

#include "engine/FileServices.h"
#include "platform/linux/DriveFacts.h"
#include "platform/linux/FreedesktopTrash.h"
#include "platform/linux/RunRegistry.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdint>

// The file services of a POSIX system. A replaced target's old version goes to the trash of its file
// system first, unless that is turned off.
class LinuxFileServices : public FileServices {
public:
    explicit LinuxFileServices(bool keepReplacedVersions = true);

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
    FreeSpace freeSpace(const FolderHandle& folder) override;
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
    std::vector<TrashUsed> trashesUsed() const override { return trash.used(); }

private:
    // Writes the whole content of one open file, `size` bytes long when it was looked at, into another
    // from their current offsets.
    void copyContent(int sourceFd, int targetFd, std::uint64_t size);
    // Gives the open file both times at once: some file systems ignore a change of one alone.
    void setTimes(int fd, const timespec& lastAccess, const timespec& lastWrite);
    FileInfo examine(const FolderHandle& folder, const std::string& name, int sync);
    void publishNew(const StagedCopy& copy, const FolderHandle& folder, const std::string& name);
    void publishOver(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                     const FileInfo& replaced, const std::string& absolutePath);
    void writeStagedCopy(int sourceFd, struct stat& status, StagedCopy& copy);
    int createTemporary(StagedCopy& copy, mode_t mode);
    void keepOwner(int fd, const struct stat& source, const std::string& what);
    void giveFolderOwner(const FolderHandle& folder, const FolderHandle& like, int parentFd, const std::string& name);

    bool keepReplacedVersions;
    FreedesktopTrash trash;
    RunRegistry runs;
    DriveFacts drives;
    // This run's part of its temporaries' names, beside the host and the process.
    const std::uint64_t runPart;
    // Who the run is, asked once: each call is a system call, and a copy would ask for every file.
    const uid_t runUser;
    const gid_t runGroup;
    std::atomic<std::uint64_t> temporaries = 0;
};
