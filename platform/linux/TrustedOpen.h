#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// Opens `name` in the open folder `folderFd` as openat() would with `flags`, but follows a symbolic link,
// there or anywhere on the way its target leads, only when MayFollowLink() allows it. Each link is checked
// and read through one descriptor of the link itself, and its folder through the descriptor the walk holds,
// so a link swapped or moved in meanwhile is never followed unchecked. Returns the descriptor, or -1 with
// errno set; throws LinkNotFollowed for a link that may not be followed.
int OpenTrusted(int folderFd, const std::string& name, int flags);

// The same for a whole path, one name at a time from `folderFd` (AT_FDCWD for the current folder), or
// from "/" when the path is absolute.
int OpenTrustedPath(int folderFd, const std::string& path, int flags);

// Whether a link of `linkOwner` that the open folder `holderFd` holds may be followed. The link must be this
// process's user's or root's, and the folder this user's or the link's owner's: a link placed in another
// user's folder, by a hard link or a move, may be root's and still lead where she chose. And no link is
// followed on a file system another user mounted, whose owners are whatever its program says.
bool MayFollowLink(int holderFd, uid_t linkOwner);

// The target of the link open as itself (O_PATH | O_NOFOLLOW) as `linkFd`, whose fstat() said `status`,
// read from that descriptor; false with errno set when it cannot be read.
bool ReadLinkTarget(int linkFd, const struct stat& status, std::string& target);
