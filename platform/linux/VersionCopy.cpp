/*
 * Copies one entry between two open folders. A first look that follows no link sends a symbolic
 * link to CopyLink() and the rest to CopyContent(), cheapest way first. A failure after the new
 * name is made removes that name before the error leaves.
 */
#include "platform/linux/VersionCopy.h"
#include "platform/linux/ContentCopy.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

void CopyLink(int folderFd, const std::string& name, const struct stat& status, int toFd, const std::string& copyName)
{
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + 1);
    const ssize_t length = readlinkat(folderFd, name.c_str(), target.data(), target.size());
    // readlinkat() cuts a long target silently, so the spare byte is the test: for a size of 5 the
    // buffer holds 6; a length of 5 passes, 6 may be a cut target.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        if (length >= 0) {
            errno = EAGAIN; // the link changed since it was looked at
        }
        ThrowSystemError(name);
    }
    target[static_cast<std::size_t>(length)] = '\0';
    if (symlinkat(target.data(), toFd, copyName.c_str()) != 0) {
        ThrowSystemError(copyName);
    }
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (utimensat(toFd, copyName.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        unlinkat(toFd, copyName.c_str(), 0);
        errno = error;
        ThrowSystemError(copyName);
    }
}

void CopyContent(int fromFd, int toFd)
{
    if (ioctl(toFd, FICLONE, fromFd) == 0) {
        return;
    }
    // Both ways start at offset 0, so the buffered copy redoes whatever the kernel copy left
    // behind.
    if (!CopyInKernel(fromFd, toFd, 0)) {
        CopyThroughBuffer(fromFd, toFd, 0);
    }
}

} // namespace

void CopyVersion(int folderFd, const std::string& name, int toFd, const std::string& copyName)
{
    struct stat status {};
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        ThrowSystemError(name);
    }
    if (S_ISLNK(status.st_mode)) {
        CopyLink(folderFd, name, status, toFd, copyName);
        return;
    }
    // O_NONBLOCK keeps the open from waiting for a writer should the name be a FIFO.
    const FileDescriptor from(openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!from.isOpen() || fstat(from.get(), &status) != 0) {
        ThrowSystemError(name);
    }
    // Opened outside the try block: when O_EXCL meets an existing entry, the cleanup must not
    // delete it.
    FileDescriptor to(openat(toFd, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.isOpen()) {
        ThrowSystemError(copyName);
    }
    try {
        CopyContent(from.get(), to.get());
        // Set-user and set-group bits are not carried: a copy made by root must not hand out root's rights.
        const timespec times[2] = {status.st_atim, status.st_mtim};
        // Times are set after the content, since writing would change them; the last fsync() makes
        // the new name durable in its folder.
        if (fchmod(to.get(), status.st_mode & 0777) != 0 || futimens(to.get(), times) != 0 || fsync(to.get()) != 0 ||
            to.close() != 0 || fsync(toFd) != 0) {
            ThrowSystemError(copyName);
        }
    } catch (...) {
        unlinkat(toFd, copyName.c_str(), 0);
        throw;
    }
}
