#pragma once

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FolderMaker.h"
#include "platform/posix/MountIdentity.h"

#include <sys/types.h>

#include <memory>
#include <string>

// The files/ and info/ folders of one trash of the freedesktop.org trash standard, version 1.0, held open.
// Opening one makes what is missing (mode 0700), and removes again what it made when it cannot complete.
class TrashFolder {
public:
    // $XDG_DATA_HOME/Trash, by default $HOME/.local/share/Trash.
    static std::unique_ptr<TrashFolder> openHome();
    // The mount holding the home trash, where it is or where it would be made.
    static MountIdentity homeMount();
    // The trash of the mount whose mount point is the open folder `topFd`: $topdir/.Trash/$uid when
    // $topdir/.Trash is a real folder with the sticky bit and that can be used, else $topdir/.Trash-$uid.
    static std::unique_ptr<TrashFolder> openAtTop(int topFd);

    int files() const { return filesFd.get(); }
    int info() const { return infoFd.get(); }

private:
    TrashFolder(int trashFd, FolderMaker& maker);
    // A trash folder of this user alone: refused (EACCES) when another user owns it.
    static std::unique_ptr<TrashFolder> openOwn(int parentFd, const std::string& name);

    FileDescriptor filesFd;
    FileDescriptor infoFd;
};
