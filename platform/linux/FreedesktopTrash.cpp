/*
 * Keeps old versions in stages: keep() picks the trash, writes the info record, which settles the
 * version's name there, and then tries a hard link, falling back to a copy or to the record alone.
 * The step stored in the KeptVersion tells moveIn() and forget() how far that went. After keep(),
 * a caller ends with settled() or forget(), with moveIn() before that where only the record was
 * written. Users and opened trashes are cached for the life of the object, and the descriptors in
 * a KeptVersion come from those trashes.
 */
#include "platform/linux/FreedesktopTrash.h"
#include "engine/PathText.h"
#include "platform/linux/MountTop.h"
#include "platform/linux/RenameWithoutReplacing.h"
#include "platform/linux/TrashDrive.h"
#include "platform/linux/TrashFolder.h"
#include "platform/linux/TrashInfoFile.h"
#include "platform/linux/TrashInfoText.h"
#include "platform/linux/VersionCopy.h"
#include "platform/posix/FileOwner.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// vfat and exFAT refuse hard links with EPERM; EMLINK: the file has as many links as it can.
bool HasNoHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

void RemoveInfo(const KeptVersion& kept)
{
    unlinkat(kept.infoFd, (kept.name + std::string(TrashInfoSuffix)).c_str(), 0);
}

} // namespace

FreedesktopTrash::FreedesktopTrash() = default;

FreedesktopTrash::~FreedesktopTrash() = default;

// The version's own link and rename are root's, through descriptors, as they follow no link; what is made in the
// trash is made as its user.
KeptVersion FreedesktopTrash::keep(int folderFd, const std::string& name, const std::string& absolutePath)
{
    const User& user = userOf(folderFd, name);
    const std::optional<FileOwner> owner = user.owner ? std::optional(user.owner->ids) : std::nullopt;
    const Place place = placeFor(folderFd, name, absolutePath, user);
    // The trash's address can serve as a key because the trash is held by pointer in `trashes` and
    // never dropped from there. The search for a free name starts at 1.
    int& nextAttempt = nextAttempts.try_emplace({&place.trash, name}, 1).first->second;
    KeptVersion kept{place.trash.files(), place.trash.info(), {}, KeptVersion::Step::Linked};
    {
        // Acts as the file's owner only within this block; the link below is made with the run's
        // own rights again.
        const FileSystemUser asOwner(owner);
        kept.name = WriteTrashInfo(place.trash, name, place.path, nextAttempt);
    }
    // Without flags a symbolic link is linked itself, not what it points to.
    if (linkat(folderFd, name.c_str(), kept.filesFd, kept.name.c_str(), 0) == 0) {
        return kept;
    }
    // Saved at once, as removing the info file below may change errno before it is thrown.
    const int error = errno;
    if (HasNoHardLinks(error)) {
        kept.step = KeptVersion::Step::RecordedOnly;
        return kept;
    }
    // Across btrfs subvolumes of one mount: a clone or copy keeps the version while its name still holds it.
    if (error == EXDEV) {
        try {
            const FileSystemUser asOwner(owner);
            CopyVersion(folderFd, name, kept.filesFd, kept.name);
        } catch (...) {
            // The record must not stay behind without its version, or the trash would list
            // something it does not hold.
            RemoveInfo(kept);
            throw;
        }
        kept.step = KeptVersion::Step::Copied;
        return kept;
    }
    RemoveInfo(kept);
    errno = error;
    ThrowSystemError(absolutePath);
}

void FreedesktopTrash::moveIn(int folderFd, const std::string& name, KeptVersion& kept)
{
    // A failed rename throws before the step changes, so forget() afterwards still sees
    // RecordedOnly and removes just the record.
    if (!RenameWithoutReplacing(folderFd, name.c_str(), kept.filesFd, kept.name.c_str())) {
        ThrowSystemError(name);
    }
    kept.step = KeptVersion::Step::MovedIn;
}

void FreedesktopTrash::forget(const KeptVersion& kept) noexcept
{
    // The file in the trash is now the only copy of the version, so neither it nor its record is
    // removed, and the trash counts as used.
    if (kept.step == KeptVersion::Step::MovedIn) {
        noteUsed(kept.filesFd);
        return;
    }
    if (kept.step == KeptVersion::Step::Linked || kept.step == KeptVersion::Step::Copied) {
        unlinkat(kept.filesFd, kept.name.c_str(), 0);
    }
    RemoveInfo(kept);
}

void FreedesktopTrash::settled(const KeptVersion& kept)
{
    noteUsed(kept.filesFd);
}

void FreedesktopTrash::noteUsed(int filesFd)
{
    // Each trash is listed once, at its first use; a descriptor without a description adds
    // nothing.
    const auto described = descriptions.find(filesFd);
    if (described != descriptions.end() &&
        std::find(usedTrashes.begin(), usedTrashes.end(), described->second) == usedTrashes.end()) {
        usedTrashes.push_back(described->second);
    }
}

// The owner of the file (a link itself, as a link is kept), when root replaces another user's file.
const FreedesktopTrash::User& FreedesktopTrash::userOf(int folderFd, const std::string& name)
{
    // Stays zeroed when GivesOwners() is false, so the uid of 0 below leads to the run's own user
    // without looking at the file. A file owned by root ends there as well.
    struct stat status {};
    if (GivesOwners() && fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        ThrowSystemError(name);
    }
    const uid_t uid = status.st_uid != 0 ? status.st_uid : geteuid();
    const auto known = users.find(uid);
    if (known != users.end()) {
        return known->second;
    }
    User user;
    if (uid != geteuid()) {
        const std::optional<UserEntry> entry = UserEntryOf(uid);
        // A uid without a user entry gets the file's own group and an empty home.
        user.owner = TrashFolder::Owner{{uid, entry ? entry->gid : status.st_gid}, entry ? entry->home : ""};
    }
    user.homeMount = TrashFolder::homeMount(user.owner);
    // References into a std::map stay valid as others are added, so callers may hold on to the
    // returned user.
    return users.emplace(uid, std::move(user)).first->second;
}

FreedesktopTrash::Place FreedesktopTrash::placeFor(int folderFd, const std::string& name,
                                                   const std::string& absolutePath, const User& user)
{
    const MountIdentity mount = MountOf(folderFd, "", AT_EMPTY_PATH);
    const uid_t uid = user.owner ? user.owner->ids.uid : geteuid();
    // Makes an empty slot at first use. When opening the trash throws, the slot stays empty and
    // the next version on that mount tries again.
    std::unique_ptr<TrashFolder>& trash = trashes[{mount, uid}];
    // A user without a known home mount never matches and gets a trash at the top of the mount.
    if (mount == user.homeMount) {
        if (!trash) {
            trash = TrashFolder::openHome(user.owner);
            descriptions[trash->files()] = HomeTrashUsed(trash->files());
        }
        return {*trash, absolutePath};
    }
    // Needed even when the trash is already open, since the path recorded for the version depends
    // on where this folder lies below the mount's top.
    const MountTop top(folderFd, FolderPart(absolutePath, '/'));
    if (!trash) {
        trash = TrashFolder::openAtTop(top.fd(), user.owner);
        descriptions[trash->files()] = TopTrashUsed(trash->files(), top.fd());
    }
    // For a file "x" in the folder "a/b" below the mount's top this gives "a/b/x", and for one at
    // the top itself just "x".
    return {*trash, top.pathBelow().empty() ? name : top.pathBelow() + "/" + name};
}
