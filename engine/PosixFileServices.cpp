#include "PosixFileServices.h"
#include "FileDescriptor.h"
#include "StagingName.h"
#include "SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Returns false, having copied nothing, when the kernel cannot copy between these two files.
// Stops at EOF or once `size` bytes are copied: asking again only to hear of the end costs a call per file.
bool copyInKernel(int from, int to, std::uint64_t size)
{
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
        if (copied > 0) {
            total += static_cast<std::uint64_t>(copied);
            if (size > 0 && total >= size) {
                return true;
            }
        } else if (copied == 0) {
            return true;
        } else if (errno != EINTR) {
            const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
            if (unsupported && total == 0) {
                return false;
            }
            ThrowSystemError("copy_file_range");
        }
    }
}

void writeAll(int to, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(to, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError("write");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void copyThroughBuffer(int from, int to)
{
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0) {
            return;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowSystemError("read");
        }
        writeAll(to, buffer.data(), static_cast<std::size_t>(got));
    }
}

struct stat regularFileStatus(int fd, const std::string& path)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        ThrowSystemError(path);
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ThrowSystemError(path);
    }
    return status;
}

mode_t processUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Created with the permission bits it is to have, so that only a umask that takes some away costs a chmod.
int createTemporary(const std::string& temporaryPath, mode_t mode)
{
    static const mode_t mask = processUmask();
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(temporaryPath.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST) {
        // Left by an interrupted earlier run: this copy replaces it.
        unlink(temporaryPath.c_str());
        fd = open(temporaryPath.c_str(), flags, mode);
    }
    if (fd < 0 || ((mode & mask) != 0 && fchmod(fd, mode) != 0)) {
        ThrowSystemError(temporaryPath);
    }
    return fd;
}

} // namespace

// Content, then permission bits, then (once closed, as some network file systems reset it on close)
// the last-write time. Returns the file system written to.
dev_t PosixFileServices::writeStagedCopy(int sourceFd, const struct stat& status, const std::string& temporaryPath)
{
    // Set-user and set-group bits are not carried: a copy made by root must not hand out root's rights.
    FileDescriptor staged(createTemporary(temporaryPath, status.st_mode & 0777));
    copyContent(sourceFd, staged.get(), static_cast<std::uint64_t>(status.st_size));
    struct stat written {};
    if (fstat(staged.get(), &written) != 0 || staged.close() != 0) {
        ThrowSystemError(temporaryPath);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    if (utimensat(AT_FDCWD, temporaryPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        ThrowSystemError(temporaryPath);
    }
    return written.st_dev;
}

void PosixFileServices::copyContent(int sourceFd, int targetFd, std::uint64_t size)
{
    if (!copyInKernel(sourceFd, targetFd, size)) {
        copyThroughBuffer(sourceFd, targetFd);
    }
}

FileInfo PosixFileServices::lookUp(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {};
    }
    const auto kind = S_ISREG(status.st_mode)   ? FileInfo::Kind::RegularFile
                      : S_ISDIR(status.st_mode) ? FileInfo::Kind::Folder
                                                : FileInfo::Kind::Other;
    return {kind, status.st_mtim};
}

bool PosixFileServices::folderExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void PosixFileServices::createFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) != 0) {
        const int error = errno;
        if (error == EEXIST && folderExists(path)) {
            return;
        }
        errno = error;
        ThrowSystemError(path);
    }
}

StagedCopy PosixFileServices::stageCopy(const std::string& sourcePath, const std::string& targetPath)
{
    const FileDescriptor source(open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen()) {
        ThrowSystemError(sourcePath);
    }
    const struct stat status = regularFileStatus(source.get(), sourcePath);
    StagedCopy copy{StagingPathFor(targetPath), targetPath, static_cast<std::uint64_t>(status.st_size), 0};
    try {
        copy.device = writeStagedCopy(source.get(), status, copy.temporaryPath);
    } catch (...) {
        discard(copy);
        throw;
    }
    return copy;
}

void PosixFileServices::flushFileSystemOf(const std::string& folder)
{
    const FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen() || syncfs(fd.get()) != 0) {
        ThrowSystemError(folder);
    }
}

void PosixFileServices::publish(const StagedCopy& copy)
{
    if (rename(copy.temporaryPath.c_str(), copy.targetPath.c_str()) != 0) {
        ThrowSystemError(copy.targetPath);
    }
}

void PosixFileServices::discard(const StagedCopy& copy) noexcept
{
    unlink(copy.temporaryPath.c_str());
}
