#pragma once

#include <sys/types.h>

#include <string>

// Opens `name` in the open folder `folderFd` as openat() would with `flags`, but follows a symbolic link,
// there or anywhere on the way its target leads, only when it belongs to this process's user or to root.
// Each link is checked and read through one descriptor of the link itself, so a link swapped in meanwhile
// is never followed unchecked. Returns the descriptor, or -1 with errno set; throws LinkNotFollowed for a
// link of anyone else.
int OpenTrusted(int folderFd, const std::string& name, int flags);

// Whether a link of this owner may be followed: this process's user or root, as the kernel's protected
// links have it, for none other could have pointed it somewhere this run must not go.
bool IsTrustedLinkOwner(uid_t owner);
