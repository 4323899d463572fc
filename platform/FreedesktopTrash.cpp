/*
 * Keeps a version of a file by recording it in a trash folder and giving it a second name there
 * with a hard link. placeFor() picks the trash by device, and keep() writes the record before it
 * links. Where the drive refuses links, the entry stays RecordedOnly until moveIn() renames the
 * file into the trash.
 */
#include "FreedesktopTrash.h"
#include "MountTop.h"
#include "PathText.h"
#include "RenameWithoutReplacing.h"
#include "SystemError.h"
#include "TrashFolder.h"
#include "TrashInfoFile.h"
#include "TrashInfoText.h"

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

KeptVersion FreedesktopTrash::keep(int folderFd, const std::string& name, dev_t device, const std::string& absolutePath)
{
    const Place place = placeFor(folderFd, device, name, absolutePath);
    // The counter is per trash and name. The trash's address can serve as a key because a
    // unique_ptr in trashes owns it, so it stays put when other trashes are added.
    int& nextAttempt = nextAttempts.try_emplace({&place.trash, name}, 1).first->second;
    KeptVersion kept{place.trash.files(), place.trash.info(),
                     WriteTrashInfo(place.trash, name, place.path, nextAttempt), KeptVersion::Step::Linked};
    if (linkat(folderFd, name.c_str(), kept.filesFd, kept.name.c_str(), 0) != 0) {
        const int error = errno;
        if (HasNoHardLinks(error)) {
            kept.step = KeptVersion::Step::RecordedOnly;
            return kept;
        }
        // A record without its file would be left behind otherwise. Removing it may change errno,
        // hence the copy taken above.
        RemoveInfo(kept);
        errno = error;
        ThrowSystemError(absolutePath);
    }
    return kept;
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
    // After the move, the name in the trash may be the file's only one: unlinking it could destroy
    // the version.
    if (kept.step == KeptVersion::Step::MovedIn) {
        return;
    }
    if (kept.step == KeptVersion::Step::Linked) {
        unlinkat(kept.filesFd, kept.name.c_str(), 0);
    }
    RemoveInfo(kept);
}

FreedesktopTrash::Place FreedesktopTrash::placeFor(int folderFd, dev_t device, const std::string& name,
                                                   const std::string& absolutePath)
{
    if (!homeDevice) {
        homeDevice = TrashFolder::homeDevice();
    }
    // Empty the first time a device is seen; if opening the trash throws, it stays empty and the
    // next call tries again.
    std::unique_ptr<TrashFolder>& trash = trashes[device];
    if (device == *homeDevice) {
        if (!trash) {
            trash = TrashFolder::openHome();
        }
        return {*trash, absolutePath};
    }
    const MountTop top(folderFd, FolderPart(absolutePath));
    if (!trash) {
        trash = TrashFolder::openAtTop(top.fd());
    }
    // For a file in a/b below the mount top this gives a/b/name, and right at the top the name
    // alone.
    return {*trash, top.pathBelow().empty() ? name : top.pathBelow() + "/" + name};
}
