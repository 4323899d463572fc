/*
 * Answers questions about the file system under an open folder, keeping what it learns per mount.
 * traitsOf() and ignoresCase() go through known(), which looks in the map, learns outside the lock
 * and stores the result. holdsOwners() builds on the traits, while volumePlaceOf() works out its
 * answer anew at each call.
 */
#include "platform/linux/DriveFacts.h"
#include "platform/linux/KernelPath.h"
#include "platform/linux/MountEntry.h"
#include "platform/linux/MountTop.h"
#include "platform/linux/MountTraits.h"
#include "platform/linux/VolumeName.h"
#include "platform/posix/CaseProbe.h"
#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>

#ifndef STATX_MNT_ID_UNIQUE
// For building with system headers that do not define it yet; whether the running kernel knows it
// is seen only from the mask statx() returns.
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace {

// None before Linux 6.8: the plain mount id is given again to the next mount, so nothing is kept there.
std::optional<std::uint64_t> UniqueMountId(int folderFd)
{
    // A kernel may succeed without filling in what was asked, so the id counts only when its bit
    // is set in stx_mask.
    struct statx status {};
    if (statx(folderFd, "", AT_EMPTY_PATH, STATX_MNT_ID_UNIQUE, &status) != 0 ||
        (status.stx_mask & STATX_MNT_ID_UNIQUE) == 0) {
        return std::nullopt;
    }
    return status.stx_mnt_id;
}

std::string WithoutSlashesAround(const std::string& path)
{
    // "/a/b/" becomes "a/b"; a path of slashes alone, such as the root "/", becomes empty.
    const std::size_t begin = path.find_first_not_of('/');
    return begin == std::string::npos ? "" : path.substr(begin, path.find_last_not_of('/') + 1 - begin);
}

} // namespace

// `fact` selects the member of Learnt to look up and fill. Two threads may both find it missing
// and both learn it; the later one then overwrites the earlier result. Without a unique mount id,
// each call learns again.
template <class Fact, class Learn>
std::optional<Fact> DriveFacts::known(int folderFd, std::optional<Fact> Learnt::*fact, Learn learn)
{
    const std::optional<std::uint64_t> mount = UniqueMountId(folderFd);
    if (mount) {
        const std::lock_guard lock(mutex);
        const auto found = mounts.find(*mount);
        if (found != mounts.end() && found->second.*fact) {
            return found->second.*fact;
        }
    }
    const std::optional<Fact> learnt = learn();
    if (mount && learnt) {
        const std::lock_guard lock(mutex);
        // Creates the mount's record if it is the first fact learnt there, and leaves the other
        // fact as it was.
        mounts[*mount].*fact = learnt;
    }
    return learnt;
}

FileSystemTraits DriveFacts::traitsOf(int folderFd)
{
    // The learner always returns a value, default traits when no mount entry is found, so there is
    // one to dereference.
    return *known(folderFd, &Learnt::traits, [folderFd] {
        const std::optional<MountEntry> mount = MountEntryOf(folderFd);
        return std::optional(mount ? TraitsOfMount(*mount) : FileSystemTraits{});
    });
}

std::optional<bool> DriveFacts::ignoresCase(int folderFd, ProbeFile probe)
{
    return known(folderFd, &Learnt::ignoresCase, [folderFd, probe] {
        const std::optional<bool> told = IgnoresCaseOfEntries(folderFd);
        // A probe is made only when the entries told nothing and the caller allows writing. An
        // empty answer is not kept, so a later call that allows the probe can still learn it.
        return told || probe == ProbeFile::NotWritten ? told : ProbeIgnoresCase(folderFd);
    });
}

bool DriveFacts::holdsOwners(int folderFd)
{
    return traitsOf(folderFd).names == FileSystemTraits::NameRule::Any;
}

// The mount may show a folder of the file system rather than its top (a bind mount, a btrfs subvolume): its
// root leads the way down.
std::optional<VolumePlace> DriveFacts::volumePlaceOf(int folderFd)
{
    const std::optional<MountEntry> mount = MountEntryOf(folderFd);
    const std::optional<std::string> volume = mount ? VolumeNameOf(mount->source) : std::nullopt;
    if (!volume) {
        return std::nullopt;
    }
    try {
        const MountTop top(folderFd, KernelPathOf(folderFd));
        std::string pathWithin = WithoutSlashesAround(mount->root);
        // With the mount's root "/@home" and the folder "docs/x" below its top, the path within
        // the volume is "@home/docs/x".
        if (!top.pathBelow().empty()) {
            pathWithin += (pathWithin.empty() ? "" : "/") + top.pathBelow();
        }
        return VolumePlace{*volume, pathWithin};
    } catch (const std::system_error&) {
        return std::nullopt; // no way up to the mount's top: the folder cannot be placed
    }
}
