#pragma once

#include "engine/CopyRefused.h"
#include "engine/FileIdentity.h"
#include "engine/LinkNotFollowed.h"
#include "engine/TrashUsed.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// What stands under a name, links followed.
struct FileInfo {
    enum class Kind { Absent, RegularFile, Folder, Other };
    Kind kind = Kind::Absent;
    FileTime lastWrite{};
    std::uint64_t size = 0;
    FileId id{};

    // The same version of the same file: nothing has written to it or replaced it.
    bool isSameVersion(const FileInfo& other) const
    {
        return kind == other.kind && id == other.id && size == other.size && lastWrite == other.lastWrite;
    }
};

// One folder or regular file of a folder listing, links followed.
struct FolderEntry {
    std::string name;
    FileInfo info;
    bool hidden = false;
};

// How a file system keeps names and times, as far as a run must know.
struct FileSystemTraits {
    // FAT and exFAT keep local time: read in another time zone, or once the clocks have changed, every
    // time on the drive shows shifted by the same amount.
    bool keepsLocalTime = false;
    // Which names it cannot hold: FAT and exFAT refuse "*/:<>?\| and control characters; FAT also drops
    // a trailing dot or space, so that two names would meet.
    enum class NameRule : std::uint8_t { Any, ExFat, Fat };
    NameRule names = NameRule::Any;
};

// What a drive has free for this run's user, as far as it tells.
struct FreeSpace {
    // It answers no more (unplugged, share lost): the run asks after an error that may mean so.
    bool driveGone = false;
    // None where its file system reports no size (some FUSE drivers and network shares): not that it is full.
    std::optional<std::uint64_t> bytes{};
};

// Where a folder stands on its volume, to find a pair of folders again once a drive is mounted elsewhere.
struct VolumePlace {
    std::string volume;     // the file system's UUID or serial number
    std::string pathWithin; // from the volume's top down to the folder; empty for the top itself
    bool operator==(const VolumePlace&) const = default;
};

// Whether learning how a file system treats case may write a probe file into the folder asked about: a dry run
// writes none, and the folder's last write must not change.
enum class ProbeFile { NotWritten, WrittenWhereNeeded };

// What kept a listing from being complete; what could be read is listed all the same.
struct ListingProblems {
    std::error_code firstError;
    // Links of another user than the run's and root: what they lead to is not looked at.
    std::vector<std::string> refusedLinks;
    // Links whose target is missing: nothing to copy, yet the user may expect something there.
    std::vector<std::string> danglingLinks;
};

// An open folder. Everything below it is reached relative to it, so paths of any length work and a
// folder renamed during a run is still the one in hand. Each implementation of FileServices derives its
// own and is only ever given back its own.
class Folder {
public:
    explicit Folder(FileId id)
        : id(id)
    {
    }
    virtual ~Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const FileId id;
};
using FolderHandle = std::shared_ptr<const Folder>;

// A copy written in full to a temporary of a staging folder, not yet visible under the target's name.
struct StagedCopy {
    FolderHandle staging;
    std::string temporaryName;
    std::uint64_t size = 0;
    FileTime sourceLastWrite{}; // the source's time as copied
    // The temporary's own identity: the name must still stand for this very file when it is published.
    std::optional<FileId> id{};
};

// What keeps a folder held for a run; the folder is let go when it is dropped.
class FolderHold {
public:
    virtual ~FolderHold() = default;
};

// The file operations a run needs. System failures are thrown as std::system_error carrying an errno
// value in the generic category; the program's own refusals as CopyRefused and LinkNotFollowed.
// lookUp, openSubfolder, stageCopy, flush, publish and discard may be called from several threads at once;
// the others come from the run's thread.
class FileServices {
public:
    virtual ~FileServices() = default;

    // The separator of paths as this system's users type them; the engine joins names with it.
    virtual char separator() const = 0;
    // `path` made absolute against the current folder, links kept as they are ("" is the current folder).
    virtual std::string absolutePath(const std::string& path) = 0;
    // A chosen folder, by its path; nullptr when nothing stands there.
    virtual FolderHandle openFolder(const std::string& path) = 0;
    // The path of the open `folder` as the system names it: absolute, with no link, "." or ".." left in it
    // and no separator at its end but a drive's top's; empty where it cannot tell.
    virtual std::string pathOf(const FolderHandle& folder) = 0;
    // A folder by its path, creating it and the missing folders above it; the folder itself gets the
    // permission bits of `like` when given (limited by the umask), so a private folder stays private.
    virtual FolderHandle createFolderPath(const std::string& path, const FolderHandle& like) = 0;
    // The subfolder `name` of `parent`; nullptr when nothing stands there. Links are followed only when
    // they may be: one of another user than the run's and root throws LinkNotFollowed, here and in every
    // call below that takes a name.
    virtual FolderHandle openSubfolder(const FolderHandle& parent, const std::string& name) = 0;
    // Creates the folder `name` in `parent`, with the permission bits of `like` when given, and opens it.
    virtual FolderHandle createSubfolder(const FolderHandle& parent, const std::string& name,
                                         const FolderHandle& like) = 0;
    // Removes the folder `name` of `parent` only while it is empty: whatever stands in it stays.
    virtual void removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept = 0;
    // What stands under `name` in `folder`; Absent when nothing does. A link is looked through to what it
    // leads to; it stays a name: a copy replaces the link, never what it leads to.
    virtual FileInfo lookUp(const FolderHandle& folder, const std::string& name) = 0;
    // The folders and regular files of `folder`, in no given order; whatever else stands there (FIFOs,
    // sockets, devices, dangling links) is passed over, dangling links named in `problems`. Never throws for
    // an entry: `problems` hears of it.
    virtual std::vector<FolderEntry> listFolder(const FolderHandle& folder, ListingProblems& problems) = 0;

    // What the drive of `folder` has free for this run's user, or that it is gone.
    virtual FreeSpace freeSpace(const FolderHandle& folder) = 0;

    // What the file system of `folder` can hold and how it keeps time.
    virtual FileSystemTraits traitsOf(const FolderHandle& folder) = 0;
    // Whether the file system of `folder` finds a name whatever its case: learnt by trying, not by its type. An
    // entry of the folder looked up in the other case tells without writing; only where none can (no name with
    // a letter), a probe file is written and removed, if `probe` allows it. None where nothing could tell.
    virtual std::optional<bool> ignoresCase(const FolderHandle& folder, ProbeFile probe) = 0;
    // Whether two regular files hold the same bytes; throws as lookUp does.
    virtual bool sameContents(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
                              const std::string& nameB) = 0;
    // Where `folder` stands on its volume; none where the volume has no identity to read.
    virtual std::optional<VolumePlace> volumePlaceOf(const FolderHandle& folder) = 0;

    // Holds `folder` for a run until the hold is dropped: exclusive for a folder written into, shared for
    // one only read. nullptr when another run writes into it, a folder inside it or one above it, or reads
    // one of these while this run would write. Holds taken through one FileServices are one run's and
    // never stand in each other's way. Throws std::system_error when the hold cannot be made known to
    // other runs: such a run must not start.
    virtual std::unique_ptr<FolderHold> holdFolder(const FolderHandle& folder, bool exclusive) = 0;

    // Removes what a run that was killed left in the staging folders of `top` and below.
    virtual void clearStaging(const FolderHandle& top) = 0;
    // The staging folder of `top`, for copies to `top`'s file system; held by this run until removeStaging().
    virtual FolderHandle openStaging(const FolderHandle& top) = 0;
    virtual void removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept = 0;

    // Copies the file `name` of `sourceFolder` (content, permission bits, last-write time) into a new
    // temporary of `staging`. On failure nothing is left behind.
    virtual StagedCopy stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                 const FolderHandle& staging) = 0;
    // Makes everything written so far to the file system of `staging` durable, names included.
    virtual void flush(const FolderHandle& staging) = 0;
    // Puts the staged copy under `name` in `folder` in one step: over `replaced` only while it is still that
    // very version (kept first as a replaced version, see the implementation), or where nothing stands.
    // `absolutePath` names the target for where a replaced version is kept.
    virtual void publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                         const std::optional<FileInfo>& replaced, const std::string& absolutePath) = 0;
    // Removes a staged copy that will not be published.
    virtual void discard(const StagedCopy& copy) noexcept = 0;

    // Where this run kept the versions it replaced below `top` when their drive had no trash: a folder
    // below `top`, with a separator first ("\\.dossaro-versions\\2026-12-16 22-10-00"); empty when none
    // was kept that way.
    virtual std::string versionsFolderBelow(const FolderHandle& /*top*/) { return {}; }

    // The trashes that received the versions this run replaced, in the order first used; none where the
    // system's own trash is no folder to show (the Recycle Bin).
    virtual std::vector<TrashUsed> trashesUsed() const { return {}; }

    // Whether this writes nothing (a dry run, a look ahead): its journal tells what a run will do.
    virtual bool writesNothing() const { return false; }
};
