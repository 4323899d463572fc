/*
 * Keeps versions of files in the trash of the mount they lie on. keep() picks the trash, writes
 * the record, which settles the entry's name, and then tries a hard link, falling back to a copy
 * or to the record alone. The step stored in KeptVersion tells forget() what there is to undo, and
 * moveIn() updates it.
 */
#include "platform/posix/FreedesktopTrash.h"
#include "engine/PathText.h"
#include "platform/posix/MountTop.h"
#include "platform/posix/RenameWithoutReplacing.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/TrashFolder.h"
#include "platform/posix/TrashInfoFile.h"
#include "platform/posix/TrashInfoText.h"
#include "platform/posix/VersionCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

KeptVersion FreedesktopTrash::keep(int folderFd, const std::string& name, const std::string& absolutePath)
{
    const Place place = placeFor(folderFd, name, absolutePath);
    // Counted per trash and name; try_emplace() starts at 1 and leaves a number already there as
    // it is.
    int& nextAttempt = nextAttempts.try_emplace({&place.trash, name}, 1).first->second;
    KeptVersion kept{place.trash.files(), place.trash.info(),
                     WriteTrashInfo(place.trash, name, place.path, nextAttempt), KeptVersion::Step::Linked};
    if (linkat(folderFd, name.c_str(), kept.filesFd, kept.name.c_str(), 0) == 0) {
        return kept;
    }
    const int error = errno;
    if (HasNoHardLinks(error)) {
        // Only the record exists so far; moveIn() can still rename the file itself to the recorded
        // name.
        kept.step = KeptVersion::Step::RecordedOnly;
        return kept;
    }
    // Across btrfs subvolumes of one mount: a clone or copy keeps the version while its name still holds it.
    if (error == EXDEV) {
        try {
            CopyVersion(folderFd, name, kept.filesFd, kept.name);
        } catch (...) {
            RemoveInfo(kept);
            throw;
        }
        kept.step = KeptVersion::Step::Copied;
        return kept;
    }
    // The error was saved above because this removal may overwrite errno.
    RemoveInfo(kept);
    errno = error;
    ThrowSystemError(absolutePath);
}

void FreedesktopTrash::moveIn(int folderFd, const std::string& name, KeptVersion& kept)
{
    if (!RenameWithoutReplacing(folderFd, name.c_str(), kept.filesFd, kept.name.c_str())) {
        ThrowSystemError(name);
    }
    kept.step = KeptVersion::Step::MovedIn;
}

void FreedesktopTrash::forget(const KeptVersion& kept) noexcept
{
    // After a move the entry is the file itself and no longer a second name or copy, so removing
    // it could lose the version.
    if (kept.step == KeptVersion::Step::MovedIn) {
        return;
    }
    if (kept.step == KeptVersion::Step::Linked || kept.step == KeptVersion::Step::Copied) {
        unlinkat(kept.filesFd, kept.name.c_str(), 0);
    }
    RemoveInfo(kept);
}

FreedesktopTrash::Place FreedesktopTrash::placeFor(int folderFd, const std::string& name,
                                                   const std::string& absolutePath)
{
    if (!homeMount) {
        homeMount = TrashFolder::homeMount();
    }
    const MountIdentity mount = MountOf(folderFd, "", AT_EMPTY_PATH);
    // The slot starts out null and is filled on first use; if opening throws it stays null, and
    // the next call tries again.
    std::unique_ptr<TrashFolder>& trash = trashes[mount];
    if (mount == *homeMount) {
        if (!trash) {
            trash = TrashFolder::openHome();
        }
        return {*trash, absolutePath};
    }
    const MountTop top(folderFd, FolderPart(absolutePath, '/'));
    if (!trash) {
        trash = TrashFolder::openAtTop(top.fd());
    }
    // Here the record holds a path relative to the mount's top, unlike the home trash's absolute
    // one: "docs" and "a.txt" give "docs/a.txt", and an empty part gives just "a.txt".
    return {*trash, top.pathBelow().empty() ? name : top.pathBelow() + "/" + name};
}
