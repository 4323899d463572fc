/*
 * Any one difference, even a nanosecond in the last write, makes it another version.
 */
#include "engine/FileServices.h"

bool FileInfo::isSameVersion(const FileInfo& other) const
{
    return kind == other.kind && device == other.device && inode == other.inode && size == other.size &&
           lastWrite.tv_sec == other.lastWrite.tv_sec && lastWrite.tv_nsec == other.lastWrite.tv_nsec;
}
