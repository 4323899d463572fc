#pragma once

#include "engine/FileIdentity.h"

// Whether `earlier` lies in an earlier two-second step of UTC seconds than `later`: the two-second
// tolerance of FAT drives, whatever the local clock did in between.
bool IsStrictlyEarlier(const FileTime& earlier, const FileTime& later);

// Whether the two times lie exactly one hour apart, to the two-second step: what a FAT drive's times show
// once the clocks have changed, or when it is read in a neighbouring time zone.
bool IsOneHourApart(const FileTime& x, const FileTime& y);
