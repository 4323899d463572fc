#pragma once

#include "platform/linux/MountIdentity.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FileOwner.h"
#include "platform/posix/FolderMaker.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

// The files/ and info/ folders of one trash of the freedesktop.org trash standard, version 1.0, held open.
// Opening one makes what is missing (mode 0700), and removes again what it made when it cannot complete.
// A trash is the run's user's, or, when root replaces another user's file, that user's (`owner`): then it is
// reached and made as that user (FileSystemUser), so that it is theirs and no link of theirs leads root astray.
class TrashFolder {
public:
    // Another user's trash: their home is known, not their environment.
    struct Owner {
        FileOwner ids;
        std::string home;
    };

    // $XDG_DATA_HOME/Trash, by default $HOME/.local/share/Trash; for another user, HOME/.local/share/Trash.
    static std::unique_ptr<TrashFolder> openHome(const std::optional<Owner>& owner);
    // The mount holding the home trash, where it is or where it would be made; none for another user without
    // a home folder of their own.
    static std::optional<MountIdentity> homeMount(const std::optional<Owner>& owner);
    // The trash of the mount whose mount point is the open folder `topFd`: $topdir/.Trash/$uid when
    // $topdir/.Trash is a real folder with the sticky bit and that can be used, else $topdir/.Trash-$uid.
    // Another user may not write at the top: root makes their $topdir/.Trash-$uid and gives it to them.
    static std::unique_ptr<TrashFolder> openAtTop(int topFd, const std::optional<Owner>& owner);

    int files() const { return filesFd.get(); }
    int info() const { return infoFd.get(); }

private:
    TrashFolder(int trashFd, FolderMaker& maker);
    // A trash folder of the user `uid` alone: refused (EACCES) when another user owns it.
    static std::unique_ptr<TrashFolder> openOwn(int parentFd, const std::string& name, uid_t uid);
    // The trash folder open as `trashFd`, with what is missing in it made.
    static std::unique_ptr<TrashFolder> completed(int trashFd);

    FileDescriptor filesFd;
    FileDescriptor infoFd;
};
