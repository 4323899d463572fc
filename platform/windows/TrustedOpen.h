#pragma once

#include "platform/windows/FileHandle.h"

#include <string>

// Opens the file or folder at the \\?\ path `path` with `access`, the sharing `share` and the extra
// FILE_FLAG_... `flags`, as CreateFileW would, but follows a symbolic link or junction there only when its
// owner is this run's user, an administrator or SYSTEM, for none other could have pointed it somewhere
// this run must not go. The link is held, neither writable nor removable, while it is followed, so that
// it cannot be swapped between its check and its use; a link it leads to is followed by the system.
// Returns an empty handle with GetLastError() set when nothing can be opened; throws LinkNotFollowed for
// a link of anyone else.
FileHandle OpenTrusted(const std::wstring& path, unsigned long access, unsigned long share, unsigned long flags = 0);

// Whether the owner of the open file `handle` is this process's user, an administrator or SYSTEM.
bool IsTrustedOwner(void* handle);
