// The tests' own FUSE file system: shows a folder, read-only unless told otherwise, and says every entry
// belongs to the owner it is given, as a user's FUSE program may say whatever it likes of owners.
// Usage: testfs [--writable] [--keep-no-times] [--delay-us N] [--vanish-at-rename N] BACKING_FOLDER MOUNT_POINT
//               OWNER_UID [fuse options]
// --writable passes writes through to the folder too. --keep-no-times answers every change of a file's times as
// made and makes none, as some drives' drivers do. --delay-us answers every call N microseconds late, as
// a network share's round trip does. --vanish-at-rename kills the program itself as it is asked for its Nth
// rename, before making it: its mount then answers ENOTCONN, as a drive unplugged or a share lost does. Run
// it single-threaded (-s) so that every call before that one is answered.
// Root or a plain user (through fusermount3) can mount it.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

// These settings are filled in by main before fuse_main starts serving; of them all, only renames
// changes while the mount is up.
static const char* backing;
static uid_t claimedOwner;
static int writable;
static int keepNoTimes;
static unsigned long vanishAtRename;
static unsigned long renames;
static struct timespec roundTrip; // zero: every call is answered at once

// Every handler but start calls this first, so a call that is going to be refused comes late as
// well.
static void awaitRoundTrip(void)
{
    if (roundTrip.tv_sec == 0 && roundTrip.tv_nsec == 0) {
        return;
    }
    const int callersError = errno;
    struct timespec left = roundTrip;
    // nanosleep writes the time still to wait back into left, so a signal makes the wait go on
    // rather than start over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = callersError;
}

// Paths from FUSE begin with a slash, so the two parts join without one: "/srv/a" and "/x" give
// "/srv/a/x". snprintf returns the length it needed without the terminator, so a result equal to
// PATH_MAX is already too long.
static int backingPath(char* out, const char* path)
{
    return snprintf(out, PATH_MAX, "%s%s", backing, path) < PATH_MAX ? 0 : -ENAMETOOLONG;
}

static void* start(struct fuse_conn_info* connection, struct fuse_config* config)
{
    (void)connection;
    // Makes the library pass on the inode numbers the handlers fill in instead of numbers of its
    // own, so that two hard links to one file still show the same number.
    config->use_ino = 1;
    // What each call says must reach the program under test, never a cache.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return NULL;
}

static int getAttributes(const char* path, struct stat* status, struct fuse_file_info* file)
{
    awaitRoundTrip();
    (void)file;
    char real[PATH_MAX];
    // lstat rather than stat: a symbolic link has to appear as a link, not as what it points to.
    if (backingPath(real, path) != 0 || lstat(real, status) != 0) {
        return -errno;
    }
    // Owner and group both take the one number given; the mode, size, times and inode number stay
    // those of the real entry.
    status->st_uid = claimedOwner;
    status->st_gid = claimedOwner;
    return 0;
}

static int readLink(const char* path, char* target, size_t size)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    if (backingPath(real, path) != 0) {
        return -ENAMETOOLONG;
    }
    // readlink adds no terminator, so one byte is kept back for it: a buffer of 8 takes at most 7
    // characters of the target, and a longer target is cut. FUSE expects 0 on success here, not
    // the length.
    const ssize_t length = readlink(real, target, size - 1);
    if (length < 0) {
        return -errno;
    }
    target[length] = '\0';
    return 0;
}

static int listFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* file,
                      enum fuse_readdir_flags flags)
{
    awaitRoundTrip();
    (void)offset;
    (void)file;
    (void)flags;
    char real[PATH_MAX];
    DIR* folder = backingPath(real, path) == 0 ? opendir(real) : NULL;
    if (folder == NULL) {
        return -errno;
    }
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
        // The directory entry gives no more than the inode number and the kind of entry, which
        // DTTOIF moves to the file type bits of a mode. The other attributes come from
        // getAttributes.
        struct stat status = {0};
        status.st_ino = entry->d_ino;
        status.st_mode = (mode_t)DTTOIF(entry->d_type);
        // An offset of 0 tells the library that the whole folder is listed in one call, which is
        // why the offset received is ignored. A result other than 0 means that its buffer takes no
        // more.
        if (fill(buffer, entry->d_name, &status, 0, 0) != 0) {
            break;
        }
    }
    closedir(folder);
    return 0;
}

static int openFile(const char* path, struct fuse_file_info* file)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    // Checked before the folder is touched, so a refused open leaves no trace there.
    if (!writable && (file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    // When read-only, the other flags asked for are dropped too, so that O_TRUNC cannot empty a
    // file opened for reading.
    const int flags = writable ? file->flags : O_RDONLY;
    // O_NOFOLLOW makes the open fail if the last part of the path is a link, rather than open a
    // file that may lie outside the folder.
    const int fd = backingPath(real, path) == 0 ? open(real, flags | O_NOFOLLOW) : -1;
    if (fd < 0) {
        return -errno;
    }
    // The descriptor stays open in fh for the read, write and sync handlers, until closeFile
    // closes it.
    file->fh = (uint64_t)fd;
    return 0;
}

static int readFile(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    awaitRoundTrip();
    (void)path;
    // pread takes its own offset and leaves the descriptor's position alone, so reads of one open
    // file do not disturb each other. At the end of the file it gives 0, which is passed on as it
    // is.
    const ssize_t got = pread((int)file->fh, buffer, size, offset);
    return got < 0 ? -errno : (int)got;
}

static int closeFile(const char* path, struct fuse_file_info* file)
{
    awaitRoundTrip();
    (void)path;
    // FUSE calls this once for each successful open or create, after the last use of the handle,
    // so the descriptor is closed exactly once.
    close((int)file->fh);
    return 0;
}

static int createFile(const char* path, mode_t mode, struct fuse_file_info* file)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    // The caller's flags carry the access mode and, where asked for, O_EXCL, so creating a file
    // that exists fails or opens it as the caller chose.
    const int fd = backingPath(real, path) == 0 ? open(real, file->flags | O_CREAT | O_NOFOLLOW, mode) : -1;
    if (fd < 0) {
        return -errno;
    }
    file->fh = (uint64_t)fd;
    return 0;
}

static int writeFile(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    awaitRoundTrip();
    (void)path;
    const ssize_t written = pwrite((int)file->fh, buffer, size, offset);
    return written < 0 ? -errno : (int)written;
}

static int syncFile(const char* path, int dataOnly, struct fuse_file_info* file)
{
    awaitRoundTrip();
    (void)path;
    // Passes on which of the two was asked for: fdatasync may leave out metadata, such as times,
    // that is not needed to read the data back.
    return (dataOnly ? fdatasync((int)file->fh) : fsync((int)file->fh)) != 0 ? -errno : 0;
}

static int makeFolder(const char* path, mode_t mode)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    return backingPath(real, path) != 0 || mkdir(real, mode) != 0 ? -errno : 0;
}

static int removeFolder(const char* path)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    return backingPath(real, path) != 0 || rmdir(real) != 0 ? -errno : 0;
}

static int removeFile(const char* path)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    return backingPath(real, path) != 0 || unlink(real) != 0 ? -errno : 0;
}

static int renameEntry(const char* from, const char* to, unsigned int flags)
{
    awaitRoundTrip();
    // With N at 3, two renames go through and the third ends the program. With N at 0 the test
    // stops at its first half and nothing is counted.
    if (vanishAtRename > 0 && ++renames >= vanishAtRename) {
        // SIGKILL cannot be caught, so the library gets no chance to unmount and the dead mount
        // stays in place.
        kill(getpid(), SIGKILL);
    }
    char realFrom[PATH_MAX];
    char realTo[PATH_MAX];
    if (backingPath(realFrom, from) != 0 || backingPath(realTo, to) != 0) {
        return -ENAMETOOLONG;
    }
    // renameat2 carries the caller's flags, such as RENAME_NOREPLACE, which plain rename has no
    // way to pass on.
    return renameat2(AT_FDCWD, realFrom, AT_FDCWD, realTo, flags) != 0 ? -errno : 0;
}

static int linkEntry(const char* from, const char* to)
{
    awaitRoundTrip();
    char realFrom[PATH_MAX];
    char realTo[PATH_MAX];
    if (backingPath(realFrom, from) != 0 || backingPath(realTo, to) != 0) {
        return -ENAMETOOLONG;
    }
    return link(realFrom, realTo) != 0 ? -errno : 0;
}

static int changeMode(const char* path, mode_t mode, struct fuse_file_info* file)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    // With an open handle the change goes to the descriptor, which still reaches the file after it
    // was renamed or removed. truncateFile and setTimes choose in the same way.
    if (file != NULL) {
        return fchmod((int)file->fh, mode) != 0 ? -errno : 0;
    }
    return backingPath(real, path) != 0 || chmod(real, mode) != 0 ? -errno : 0;
}

static int truncateFile(const char* path, off_t size, struct fuse_file_info* file)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    if (file != NULL) {
        return ftruncate((int)file->fh, size) != 0 ? -errno : 0;
    }
    return backingPath(real, path) != 0 || truncate(real, size) != 0 ? -errno : 0;
}

static int setTimes(const char* path, const struct timespec times[2], struct fuse_file_info* file)
{
    awaitRoundTrip();
    if (keepNoTimes) {
        return 0;
    }
    char real[PATH_MAX];
    if (file != NULL) {
        return futimens((int)file->fh, times) != 0 ? -errno : 0;
    }
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not those of the file it points to.
    return backingPath(real, path) != 0 || utimensat(AT_FDCWD, real, times, AT_SYMLINK_NOFOLLOW) != 0 ? -errno : 0;
}

static int tellSpace(const char* path, struct statvfs* status)
{
    awaitRoundTrip();
    char real[PATH_MAX];
    return backingPath(real, path) != 0 || statvfs(real, status) != 0 ? -errno : 0;
}

// The table starts with the reading handlers alone, so a call that would change the folder finds
// no handler. passWritesThrough adds the others.
static struct fuse_operations operations = {
    .init = start,
    .getattr = getAttributes,
    .readlink = readLink,
    .readdir = listFolder,
    .open = openFile,
    .read = readFile,
    .release = closeFile,
};

// Has to run before fuse_main is given the table; main calls it while it reads the options.
static void passWritesThrough(void)
{
    writable = 1;
    operations.create = createFile;
    operations.write = writeFile;
    operations.fsync = syncFile;
    operations.mkdir = makeFolder;
    operations.rmdir = removeFolder;
    operations.unlink = removeFile;
    operations.rename = renameEntry;
    operations.link = linkEntry;
    operations.chmod = changeMode;
    operations.truncate = truncateFile;
    operations.utimens = setTimes;
    operations.statfs = tellSpace;
}

static int usage(const char* program)
{
    fprintf(stderr,
            "usage: %s [--writable] [--keep-no-times] [--delay-us N] [--vanish-at-rename N] BACKING_FOLDER"
            " MOUNT_POINT OWNER_UID [fuse options]\n",
            program);
    return 2;
}

int main(int argc, char* argv[])
{
    const char* program = argv[0];
    // The program's own options come first. Each one read moves argv along by one, or by two with
    // its value, and the first argument without "--" ends the loop. An option whose value is
    // missing falls through to usage.
    for (; argc > 1 && strncmp(argv[1], "--", 2) == 0; --argc, ++argv) {
        if (strcmp(argv[1], "--writable") == 0) {
            passWritesThrough();
        } else if (strcmp(argv[1], "--keep-no-times") == 0) {
            keepNoTimes = 1;
        } else if (strcmp(argv[1], "--delay-us") == 0 && argc > 2) {
            const unsigned long delay = strtoul(argv[2], NULL, 10);
            // Split because nanosleep refuses a nanosecond part of a full second or more: 1500000
            // gives 1 second and 500000000 nanoseconds.
            roundTrip.tv_sec = (time_t)(delay / 1000000);
            roundTrip.tv_nsec = (long)(delay % 1000000) * 1000;
            --argc;
            ++argv;
        } else if (strcmp(argv[1], "--vanish-at-rename") == 0 && argc > 2) {
            vanishAtRename = strtoul(argv[2], NULL, 10);
            --argc;
            ++argv;
        } else {
            return usage(program);
        }
    }
    // Counts the slot before the first argument too: 4 means the folder, the mount point and the
    // owner.
    if (argc < 4) {
        return usage(program);
    }
    // Has to be an absolute path, since the library changes to the root folder as it starts to
    // serve.
    backing = argv[1];
    claimedOwner = (uid_t)strtoul(argv[3], NULL, 10);
    // FUSE's own arguments: the program, the mount point and the options.
    argv[3] = argv[2];
    // For "testfs B M 1000 -s", argc is 5 and fuse_main gets three arguments: testfs, M and -s.
    // The mount point has to move to slot 3 before slot 2 is overwritten.
    argv[2] = (char*)program;
    return fuse_main(argc - 2, argv + 2, &operations, NULL);
}
