#pragma once

#include "engine/TrashUsed.h"
#include "platform/linux/MountIdentity.h"
#include "platform/linux/TrashFolder.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One old version on its way into a trash.
struct KeptVersion {
    enum class Step {
        Linked,       // files/NAME is a hard link to the version, which still stands at its name
        Copied,       // files/NAME is a clone or copy of the version, which still stands at its name
        RecordedOnly, // only info/NAME.trashinfo is written: moveIn() must follow
        MovedIn,      // the version itself is now files/NAME
    };

    int filesFd = -1;
    int infoFd = -1;
    std::string name; // in files/; its info file is info/NAME.trashinfo
    Step step = Step::RecordedOnly;
};

// Keeps the version of a file about to be replaced in the trash of the mount holding its name, following the
// freedesktop.org trash standard, version 1.0, so that file managers list it and can restore it.
// Unlike QFile::moveToTrash, it hard-links the version into the trash where it can, so that the file's name
// always holds a complete version until the replacement is renamed over it. Not for use by several threads.
// When root replaces another user's file, the version goes to that user's trash, where they can restore it:
// that trash and its records are made as that user, on the calling thread only (see TrashFolder).
class FreedesktopTrash {
public:
    FreedesktopTrash();
    FreedesktopTrash(const FreedesktopTrash&) = delete;
    FreedesktopTrash& operator=(const FreedesktopTrash&) = delete;
    ~FreedesktopTrash();

    // Records the file `name` of the open folder `folderFd` in the trash of the mount holding that folder and
    // hard-links it (a symbolic link as the link) into that trash's files/. `absolutePath` is the file's
    // absolute path, only text for the .trashinfo: it may be longer than PATH_MAX. Where the file system has no
    // hard links, the version is only recorded: call moveIn() immediately before replacing the file. Where a
    // link cannot reach the trash (btrfs subvolumes), a clone or a copy is put there.
    // Throws std::system_error, whose code() is the reason, leaving nothing behind, when the version cannot be
    // kept (no trash can be made on that mount, no permission, no space, ...).
    KeptVersion keep(int folderFd, const std::string& name, const std::string& absolutePath);
    // Renames a version that keep() only recorded into files/. Throws std::system_error.
    void moveIn(int folderFd, const std::string& name, KeptVersion& kept);
    // Undoes keep() when the replacement does not happen: removes what keep() made. A version moved in stays
    // in the trash, listed, as it no longer stands at its name.
    void forget(const KeptVersion& kept) noexcept;
    // The replacement of a kept version is in place: the version is its trash's for good.
    void settled(const KeptVersion& kept);
    // The trashes that hold versions kept for good since this was made (settled, or moved in and not put back), in
    // the order first used, for the user to be told where to look.
    const std::vector<TrashUsed>& used() const { return usedTrashes; }

private:
    struct Place {
        const TrashFolder& trash;
        std::string path; // for the .trashinfo: absolute in the home trash, else below the mount point
    };
    // What is known of the user whose trash a version goes to: none for the run's own user.
    struct User {
        std::optional<TrashFolder::Owner> owner;
        std::optional<MountIdentity> homeMount;
    };

    const User& userOf(int folderFd, const std::string& name);
    Place placeFor(int folderFd, const std::string& name, const std::string& absolutePath, const User& user);
    void noteUsed(int filesFd);

    // By the owner's uid; the run's own user under its own.
    std::map<uid_t, User> users;
    // Per mount and user.
    std::map<std::pair<MountIdentity, uid_t>, std::unique_ptr<TrashFolder>> trashes;
    // For each trash and name, where the search for a free name goes on: a run that keeps many versions of
    // one name does not try every taken one again each time.
    std::map<std::pair<const TrashFolder*, std::string>, int> nextAttempts;
    // What each trash opened is to its user, by its files/ folder's descriptor.
    std::map<int, TrashUsed> descriptions;
    std::vector<TrashUsed> usedTrashes;
};
