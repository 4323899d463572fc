#pragma once

#include "engine/FileIdentity.h"
#include "platform/posix/PosixFolder.h"

#include <string>

// Gives a copy just renamed from the staging folder `staging` to `name` in the open folder `folderFd` its
// source's last-write time again where the file system dropped it in the rename, as fusefat does. Throws
// std::system_error, or CopyRefused when the time cannot be kept.
void KeepLastWriteAfterRename(const PosixFolder& staging, int folderFd, const std::string& name,
                              const FileTime& sourceLastWrite);

// Whether a file system kept `wanted` as `kept`: to its two-second step on FAT drives.
bool IsTimeKept(const FileTime& kept, const FileTime& wanted);
