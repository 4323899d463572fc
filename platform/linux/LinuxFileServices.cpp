#include "platform/linux/LinuxFileServices.h"
#include "platform/StagingName.h"
#include "platform/linux/ContentCopy.h"
#include "platform/linux/FolderListing.h"
#include "platform/linux/KernelPath.h"
#include "platform/linux/MountPoints.h"
#include "platform/linux/TrustedOpen.h"
#include "platform/posix/ContentComparison.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FileOwner.h"
#include "platform/posix/PosixFolder.h"
#include "platform/posix/RenamedCopyTime.h"
#include "platform/posix/StagingFolder.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// Copies only the parts that hold data, as cp does, so that a disk image does not fill the backup drive.
// False when the file system cannot tell where the holes are.
bool copySparse(int from, int to, std::uint64_t size)
{
    off_t position = 0;
    const auto end = static_cast<off_t>(size);
    while (position < end) {
        const off_t data = lseek(from, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break; // only a hole is left
            }
            if (position == 0 && (errno == EINVAL || errno == EOPNOTSUPP)) {
                return false;
            }
            ThrowSystemError("lseek");
        }
        const off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0) {
            ThrowSystemError("lseek");
        }
        if (lseek(from, data, SEEK_SET) < 0 || lseek(to, data, SEEK_SET) < 0) {
            ThrowSystemError("lseek");
        }
        const auto length = static_cast<std::uint64_t>(std::min(hole, end) - data);
        if (!CopyInKernel(from, to, length)) {
            CopyThroughBuffer(from, to, length);
        }
        position = hole;
    }
    if (ftruncate(to, end) != 0) {
        ThrowSystemError("ftruncate");
    }
    return true;
}

mode_t processUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

FolderHandle folderOf(int fd, const std::string& what)
{
    FileDescriptor owned(fd);
    struct stat status {};
    if (!owned.isOpen() || fstat(owned.get(), &status) != 0) {
        ThrowSystemError(what);
    }
    return std::make_shared<const PosixFolder>(std::move(owned), status);
}

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// mkdir() of `path` reached under the link rule; throws LinkNotFollowed as OpenTrustedPath does.
int makeFolderAt(const std::string& path, mode_t mode)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string above = slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
    const FileDescriptor parent(OpenTrustedPath(AT_FDCWD, above, O_PATH | O_DIRECTORY));
    if (!parent.isOpen()) {
        return -1;
    }
    return mkdirat(parent.get(), path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), mode);
}

// fstatat with statx's flags; fills only what a comparison needs.
int statAt(int folderFd, const std::string& name, struct stat& status, int flags)
{
    struct statx found {};
    constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME;
    if (statx(folderFd, name.c_str(), flags, wanted, &found) != 0) {
        return -1;
    }
    status.st_mode = found.stx_mode;
    status.st_ino = found.stx_ino;
    status.st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
    status.st_size = static_cast<off_t>(found.stx_size);
    status.st_mtim = {found.stx_mtime.tv_sec, found.stx_mtime.tv_nsec};
    return 0;
}

bool changed(const struct stat& before, const struct stat& after)
{
    return before.st_size != after.st_size || before.st_mtim.tv_sec != after.st_mtim.tv_sec ||
           before.st_mtim.tv_nsec != after.st_mtim.tv_nsec;
}

// A source swapped for a FIFO since the scan must not block the run: open without waiting, then insist on
// a regular file.
FileDescriptor openSource(const FolderHandle& folder, const std::string& name, struct stat& status)
{
    if (DescriptorOf(folder) < 0) {
        errno = ENOENT;
        ThrowSystemError(name);
    }
    FileDescriptor source(OpenTrusted(DescriptorOf(folder), name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!source.isOpen() || fstat(source.get(), &status) != 0) {
        ThrowSystemError(name);
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ThrowSystemError(name);
    }
    if (fcntl(source.get(), F_SETFL, O_RDONLY) != 0) {
        ThrowSystemError(name);
    }
    return source;
}

// The permission bits a copy of the folder `like` is made with: its own, so that a private folder stays
// private, and always the owner's, so that the run can fill it.
mode_t folderModeLike(const FolderHandle& like)
{
    struct stat status {};
    if (DescriptorOf(like) < 0 || fstat(DescriptorOf(like), &status) != 0) {
        return 0777;
    }
    return (status.st_mode & 0777) | S_IRWXU;
}

// The lock on the folder and its registration, let go together.
class PosixFolderHold : public FolderHold {
public:
    PosixFolderHold(FolderHandle folder, RunRegistry::Registration registration)
        : folder(std::move(folder))
        , registration(std::move(registration))
    {
    }
    ~PosixFolderHold() override { flock(DescriptorOf(folder), LOCK_UN); }

private:
    FolderHandle folder;
    RunRegistry::Registration registration;
};

std::uint64_t randomNumber()
{
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
}

// Just before a staged copy is published: the name in the staging folder must still stand for the file this
// run wrote. File systems that resolve names by path (FUSE, SMB) show the same identity whatever stands
// there; the names unique to each run are what protects there.
void ensureStillStaged(const StagedCopy& copy)
{
    struct stat status {};
    if (fstatat(DescriptorOf(copy.staging), copy.temporaryName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        ThrowSystemError(copy.temporaryName);
    }
    if (IdOf(status) != copy.id) {
        throw CopyRefused(CopyRefused::Reason::StagedCopyReplaced);
    }
}

// This process, for the names of its staged copies: asked once, and again in a forked child, since every
// system call counts when a copy of a small file takes a handful.
std::atomic<pid_t> knownProcess{0};

void forgetProcess()
{
    knownProcess.store(0, std::memory_order_relaxed);
}

pid_t thisProcess()
{
    static const int forgottenInChildren = pthread_atfork(nullptr, nullptr, forgetProcess);
    (void)forgottenInChildren;
    pid_t process = knownProcess.load(std::memory_order_relaxed);
    if (process == 0) {
        process = getpid();
        knownProcess.store(process, std::memory_order_relaxed);
    }
    return process;
}

} // namespace

LinuxFileServices::LinuxFileServices(bool keepReplacedVersions)
    : keepReplacedVersions(keepReplacedVersions)
    , runPart(randomNumber())
    , runUser(geteuid())
    , runGroup(getegid())
{
}

std::string LinuxFileServices::absolutePath(const std::string& path)
{
    std::error_code ignored;
    return (path.empty() ? std::filesystem::current_path(ignored) : std::filesystem::absolute(path, ignored)).string();
}

// A chosen folder's path is walked under the link rule too: a user's link in place of her folder must not
// lead root's run into root's files.
FolderHandle LinuxFileServices::openFolder(const std::string& path)
{
    const int fd = OpenTrustedPath(AT_FDCWD, path, folderFlags);
    if (fd < 0 && errno == ENOENT) {
        return nullptr;
    }
    return folderOf(fd, path);
}

// The kernel's name of the descriptor, believed only while it still leads to that folder: one removed or
// moved out of this process's reach since is named after where it was.
std::string LinuxFileServices::pathOf(const FolderHandle& folder)
{
    std::string path = KernelPathOf(DescriptorOf(folder));
    struct stat status {};
    if (!path.starts_with('/') || stat(path.c_str(), &status) != 0 || IdOf(status) != folder->id) {
        return {};
    }
    return path;
}

FolderHandle LinuxFileServices::createFolderPath(const std::string& given, const FolderHandle& like)
{
    // The folder is the last name, "/" ending the path or not: it alone takes `like`'s mode and owner.
    const std::string path = given.substr(0, std::max<std::size_t>(given.find_last_not_of('/') + 1, 1));
    for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
        makeFolderAt(path.substr(0, end), 0777);
    }
    const bool made = makeFolderAt(path, folderModeLike(like)) == 0;
    if (!made && errno != EEXIST) {
        ThrowSystemError(path);
    }
    FolderHandle folder = openFolder(path);
    if (!folder) {
        errno = ENOENT;
        ThrowSystemError(path);
    }
    if (made) {
        giveFolderOwner(folder, like, AT_FDCWD, path);
    }
    return folder;
}

FolderHandle LinuxFileServices::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    if (DescriptorOf(parent) < 0) {
        return nullptr;
    }
    const int fd = OpenTrusted(DescriptorOf(parent), name, folderFlags);
    if (fd < 0 && errno == ENOENT) {
        return nullptr;
    }
    return folderOf(fd, name);
}

FolderHandle LinuxFileServices::createSubfolder(const FolderHandle& parent, const std::string& name,
                                                const FolderHandle& like)
{
    const bool made = mkdirat(DescriptorOf(parent), name.c_str(), folderModeLike(like)) == 0;
    if (!made && errno != EEXIST) {
        ThrowSystemError(name);
    }
    // Something else may stand there: only a folder will do.
    const int fd = OpenTrusted(DescriptorOf(parent), name, folderFlags);
    if (fd < 0 && errno == ENOTDIR) {
        errno = EEXIST;
    }
    FolderHandle folder = folderOf(fd, name);
    if (made) {
        giveFolderOwner(folder, like, DescriptorOf(parent), name);
    }
    return folder;
}

// As root, what a run makes in the target keeps its source's owner, as cp -a does: else the owner's own next
// run could not replace it, nor keep the version it replaces. Nothing is tried where no owner can be kept.
// What the run makes is already its own: root's own files, most of a root backup, cost nothing more.
void LinuxFileServices::keepOwner(int fd, const struct stat& source, const std::string& what)
{
    const bool runsOwn = source.st_uid == runUser && source.st_gid == runGroup;
    if (runUser == 0 && !runsOwn && drives.holdsOwners(fd)) {
        GiveOwner(fd, {source.st_uid, source.st_gid}, what);
    }
}

// For the folder `name` of `parentFd` that this run just made, hence its user's: another one swapped in at its
// name meanwhile stays as it is. When it cannot be given, the folder goes again, while it is still empty.
void LinuxFileServices::giveFolderOwner(const FolderHandle& folder, const FolderHandle& like, int parentFd,
                                        const std::string& name)
{
    struct stat source {};
    struct stat made {};
    if (runUser != 0 || DescriptorOf(like) < 0) {
        return;
    }
    try {
        if (fstat(DescriptorOf(like), &source) != 0 || fstat(DescriptorOf(folder), &made) != 0) {
            ThrowSystemError(name);
        }
        if (made.st_uid == runUser) {
            keepOwner(DescriptorOf(folder), source, name);
        }
    } catch (...) {
        unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
        throw;
    }
}

void LinuxFileServices::removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept
{
    if (DescriptorOf(parent) >= 0) {
        unlinkat(DescriptorOf(parent), name.c_str(), AT_REMOVEDIR);
    }
}

FileInfo LinuxFileServices::lookUp(const FolderHandle& folder, const std::string& name)
{
    return examine(folder, name, AT_STATX_DONT_SYNC);
}

std::vector<FolderEntry> LinuxFileServices::listFolder(const FolderHandle& folder, ListingProblems& problems)
{
    if (DescriptorOf(folder) < 0) {
        return {};
    }
    return ListFolder(DescriptorOf(folder), problems);
}

// A network file system answers a look-up with the attributes too: taking them as they come
// (AT_STATX_DONT_SYNC) halves the round trips of a comparison. Before a file is replaced it is examined
// again in full (AT_STATX_SYNC_AS_STAT), so nothing is ever replaced on the strength of a stale answer.
FileInfo LinuxFileServices::examine(const FolderHandle& folder, const std::string& name, int sync)
{
    if (DescriptorOf(folder) < 0) {
        return {};
    }
    struct stat status {};
    if (statAt(DescriptorOf(folder), name, status, AT_SYMLINK_NOFOLLOW | sync) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        ThrowSystemError(name);
    }
    if (S_ISLNK(status.st_mode)) {
        const FileDescriptor target(OpenTrusted(DescriptorOf(folder), name, O_PATH));
        if (!target.isOpen()) {
            if (errno == ENOENT) {
                return {FileInfo::Kind::Other}; // a dangling link
            }
            ThrowSystemError(name);
        }
        if (statAt(target.get(), "", status, AT_EMPTY_PATH | sync) != 0) {
            ThrowSystemError(name);
        }
    }
    return InfoOf(status);
}

// A file system without a size (f_blocks 0: some FUSE drivers, network shares) reports 0 free as well.
FreeSpace LinuxFileServices::freeSpace(const FolderHandle& folder)
{
    struct statvfs status {};
    if (DescriptorOf(folder) < 0 || fstatvfs(DescriptorOf(folder), &status) != 0) {
        return {.driveGone = true};
    }
    if (status.f_blocks == 0) {
        return {};
    }
    return {.bytes = std::uint64_t{status.f_bavail} * status.f_frsize};
}

// The lock on the folder itself is seen also by runs of other computers where the file system passes
// locks on; the registration, by every run of this machine, on folders around or inside it too. A folder
// that cannot be registered is not held at all.
std::unique_ptr<FolderHold> LinuxFileServices::holdFolder(const FolderHandle& folder, bool exclusive)
{
    // A file system without locks cannot tell of another run either.
    if (flock(DescriptorOf(folder), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return nullptr;
    }
    const auto enter = [&] {
        try {
            return runs.enter(DescriptorOf(folder), exclusive);
        } catch (const std::system_error&) {
            flock(DescriptorOf(folder), LOCK_UN);
            throw;
        }
    };
    std::optional<RunRegistry::Registration> registration = enter();
    if (!registration) {
        flock(DescriptorOf(folder), LOCK_UN);
        return nullptr;
    }
    return std::make_unique<PosixFolderHold>(folder, std::move(*registration));
}

// Also on the file systems mounted below the target: a killed run may have staged copies there too.
void LinuxFileServices::clearStaging(const FolderHandle& top)
{
    StagingFolder::removeLeftovers(DescriptorOf(top));
    for (const std::string& mountPoint : MountPointsBelow(DescriptorOf(top))) {
        const FileDescriptor folder(OpenFolderBelow(DescriptorOf(top), mountPoint));
        if (folder.isOpen()) {
            StagingFolder::removeLeftovers(folder.get());
        }
    }
}

FolderHandle LinuxFileServices::openStaging(const FolderHandle& top)
{
    return folderOf(StagingFolder::open(DescriptorOf(top)), StagingFolder::name);
}

void LinuxFileServices::removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept
{
    StagingFolder::remove(DescriptorOf(top), DescriptorOf(staging));
}

// Created with the permission bits it is to have, so that only a umask that takes some away costs a chmod.
// The name is this run's alone, even among runs of several computers that stage in one shared folder; O_EXCL
// still passes over a name taken. A forked child names its copies as a run of its own.
// Names the temporary only once it exists, so that a failure never removes what it did not create.
int LinuxFileServices::createTemporary(StagedCopy& copy, mode_t mode)
{
    static const mode_t mask = processUmask();
    constexpr int attempts = 100;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = StagingName::make(StagingName::thisHost(), thisProcess(), runPart, ++temporaries);
        FileDescriptor fd(openat(DescriptorOf(copy.staging), candidate.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.isOpen() && errno == EEXIST && attempt < attempts) {
            continue;
        }
        if (!fd.isOpen()) {
            ThrowSystemError(candidate);
        }
        copy.temporaryName = candidate;
        if ((mode & mask) != 0 && fchmod(fd.get(), mode) != 0) {
            ThrowSystemError(candidate);
        }
        return fd.release();
    }
}

// Content, then the times, through the open file: network file systems write out what is
// pending before they set a time, and by name it would cost a look-up more. A source that changes while
// it is copied is copied once more; twice, and the copy is refused.
void LinuxFileServices::writeStagedCopy(int sourceFd, struct stat& status, StagedCopy& copy)
{
    // Set-user and set-group bits are not carried: a copy made by root must not hand out root's rights.
    FileDescriptor staged(createTemporary(copy, status.st_mode & 0777));
    for (int attempt = 1;; ++attempt) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        const bool holes = static_cast<std::uint64_t>(status.st_blocks) * 512 < size;
        if (!holes || !copySparse(sourceFd, staged.get(), size)) {
            copyContent(sourceFd, staged.get(), size);
        }
        struct stat after {};
        if (fstat(sourceFd, &after) != 0) {
            ThrowSystemError(copy.temporaryName);
        }
        if (!changed(status, after)) {
            break;
        }
        if (attempt == 2) {
            throw CopyRefused(CopyRefused::Reason::SourceChanged);
        }
        status = after;
        if (ftruncate(staged.get(), 0) != 0 || lseek(staged.get(), 0, SEEK_SET) != 0 ||
            lseek(sourceFd, 0, SEEK_SET) != 0) {
            ThrowSystemError(copy.temporaryName);
        }
    }
    // Its mode has no set-id bits to lose, nor does anything set them again after.
    keepOwner(staged.get(), status, copy.temporaryName);
    setTimes(staged.get(), status.st_atim, status.st_mtim);
    // Read back: exfat-fuse, for one, ignores a change of the last-write time alone, and a copy that does not
    // carry its source's time would be copied again at every run, or back the other way.
    struct stat written {};
    if (fstat(staged.get(), &written) != 0) {
        ThrowSystemError(copy.temporaryName);
    }
    if (!IsTimeKept(FileTimeOf(written.st_mtim), FileTimeOf(status.st_mtim))) {
        throw CopyRefused(CopyRefused::Reason::LastWriteNotKept);
    }
    // What publication checks the staged name against; taken here, where a look is needed anyway.
    copy.id = IdOf(written);
    if (staged.close() != 0) {
        ThrowSystemError(copy.temporaryName);
    }
}

void LinuxFileServices::setTimes(int fd, const timespec& lastAccess, const timespec& lastWrite)
{
    const timespec times[2] = {lastAccess, lastWrite};
    if (futimens(fd, times) != 0) {
        ThrowSystemError("futimens");
    }
}

void LinuxFileServices::copyContent(int sourceFd, int targetFd, std::uint64_t size)
{
    if (!CopyInKernel(sourceFd, targetFd, size)) {
        CopyThroughBuffer(sourceFd, targetFd, 0);
    }
}

StagedCopy LinuxFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                        const FolderHandle& staging)
{
    struct stat status {};
    const FileDescriptor source = openSource(sourceFolder, name, status);
    StagedCopy copy{staging, {}, 0, {}};
    try {
        writeStagedCopy(source.get(), status, copy);
    } catch (...) {
        discard(copy);
        throw;
    }
    copy.size = static_cast<std::uint64_t>(status.st_size);
    copy.sourceLastWrite = FileTimeOf(status.st_mtim);
    return copy;
}

void LinuxFileServices::flush(const FolderHandle& staging)
{
    if (syncfs(DescriptorOf(staging)) != 0) {
        ThrowSystemError("syncfs");
    }
}

void LinuxFileServices::publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                const std::optional<FileInfo>& replaced, const std::string& absolutePath)
{
    if (replaced) {
        publishOver(copy, folder, name, *replaced, absolutePath);
    } else {
        publishNew(copy, folder, name);
    }
    KeepLastWriteAfterRename(dynamic_cast<const PosixFolder&>(*copy.staging), DescriptorOf(folder), name,
                             copy.sourceLastWrite);
}

// Only where nothing stands: a file that appeared meanwhile under that name is someone's.
void LinuxFileServices::publishNew(const StagedCopy& copy, const FolderHandle& folder, const std::string& name)
{
    const int from = DescriptorOf(copy.staging);
    const int to = DescriptorOf(folder);
    ensureStillStaged(copy);
    if (renameat2(from, copy.temporaryName.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno == EINVAL) {
        // No such rename on this file system: a link cannot replace either.
        if (linkat(from, copy.temporaryName.c_str(), to, name.c_str(), 0) == 0) {
            unlinkat(from, copy.temporaryName.c_str(), 0);
            return;
        }
        // Nor a link (FAT): look, then rename.
        if (errno != EEXIST) {
            if (examine(folder, name, AT_STATX_SYNC_AS_STAT).kind != FileInfo::Kind::Absent) {
                throw CopyRefused(CopyRefused::Reason::TargetChanged);
            }
            ensureStillStaged(copy);
            if (renameat(from, copy.temporaryName.c_str(), to, name.c_str()) == 0) {
                return;
            }
        }
    }
    if (errno == EEXIST) {
        throw CopyRefused(CopyRefused::Reason::TargetChanged);
    }
    ThrowSystemError(name);
}

// Only over the very version that was compared, kept in the trash first: the target's name holds a
// complete version at every moment.
void LinuxFileServices::publishOver(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                    const FileInfo& replaced, const std::string& absolutePath)
{
    if (!examine(folder, name, AT_STATX_SYNC_AS_STAT).isSameVersion(replaced)) {
        throw CopyRefused(CopyRefused::Reason::TargetChanged);
    }
    std::optional<KeptVersion> kept;
    if (keepReplacedVersions) {
        try {
            kept = trash.keep(DescriptorOf(folder), name, absolutePath);
        } catch (const std::system_error& error) {
            throw CopyRefused(CopyRefused::Reason::VersionNotKept, error.code().message());
        }
    }
    // Before a version without hard links leaves the target's name: a refused copy leaves it there.
    try {
        ensureStillStaged(copy);
    } catch (...) {
        if (kept) {
            trash.forget(*kept);
        }
        throw;
    }
    if (kept && kept->step == KeptVersion::Step::RecordedOnly) {
        try {
            trash.moveIn(DescriptorOf(folder), name, *kept);
        } catch (const std::system_error& error) {
            trash.forget(*kept);
            throw CopyRefused(CopyRefused::Reason::VersionNotKept, error.code().message());
        }
    }
    if (renameat(DescriptorOf(copy.staging), copy.temporaryName.c_str(), DescriptorOf(folder), name.c_str()) != 0) {
        const int error = errno;
        if (kept) {
            trash.forget(*kept);
        }
        errno = error;
        ThrowSystemError(name);
    }
    if (kept) {
        trash.settled(*kept);
    }
}

// Only the file this run wrote: what replaced it is another's.
void LinuxFileServices::discard(const StagedCopy& copy) noexcept
{
    if (DescriptorOf(copy.staging) < 0 || copy.temporaryName.empty()) {
        return;
    }
    // A copy that failed before it was complete has no identity yet; its name is this run's alone.
    struct stat status {};
    if (!copy.id ||
        (fstatat(DescriptorOf(copy.staging), copy.temporaryName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         IdOf(status) == copy.id)) {
        unlinkat(DescriptorOf(copy.staging), copy.temporaryName.c_str(), 0);
    }
}

FileSystemTraits LinuxFileServices::traitsOf(const FolderHandle& folder)
{
    return DescriptorOf(folder) < 0 ? FileSystemTraits{} : drives.traitsOf(DescriptorOf(folder));
}

std::optional<bool> LinuxFileServices::ignoresCase(const FolderHandle& folder, ProbeFile probe)
{
    return DescriptorOf(folder) < 0 ? std::nullopt : drives.ignoresCase(DescriptorOf(folder), probe);
}

// Opened as a copy's source is, so that a link is looked through only where it may be.
bool LinuxFileServices::sameContents(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
                                     const std::string& nameB)
{
    struct stat statusA {};
    struct stat statusB {};
    const FileDescriptor a = openSource(folderA, nameA, statusA);
    const FileDescriptor b = openSource(folderB, nameB, statusB);
    return statusA.st_size == statusB.st_size && SameBytes(a.get(), b.get());
}

std::optional<VolumePlace> LinuxFileServices::volumePlaceOf(const FolderHandle& folder)
{
    return DescriptorOf(folder) < 0 ? std::nullopt : drives.volumePlaceOf(DescriptorOf(folder));
}
