#pragma once

#include "engine/FileIdentity.h"

// Whether `earlier` lies in an earlier two-second step of UTC seconds than `later`: the two-second
// tolerance of FAT drives, whatever the local clock did in between.
bool IsStrictlyEarlier(const FileTime& earlier, const FileTime& later);
