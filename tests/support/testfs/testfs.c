// The tests' own FUSE file system: shows a folder read-only and says every entry belongs to the owner it
// is given, as a user's FUSE program may say whatever it likes of owners.
// Usage: testfs BACKING_FOLDER MOUNT_POINT OWNER_UID [fuse options, e.g. -o allow_other]
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* backing;
static uid_t claimedOwner;

static int backingPath(char* out, const char* path)
{
    return snprintf(out, PATH_MAX, "%s%s", backing, path) < PATH_MAX ? 0 : -ENAMETOOLONG;
}

static void* start(struct fuse_conn_info* connection, struct fuse_config* config)
{
    (void)connection;
    config->use_ino = 1;
    // What each call says must reach the program under test, never a cache.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return NULL;
}

static int getAttributes(const char* path, struct stat* status, struct fuse_file_info* file)
{
    (void)file;
    char real[PATH_MAX];
    if (backingPath(real, path) != 0 || lstat(real, status) != 0) {
        return -errno;
    }
    status->st_uid = claimedOwner;
    status->st_gid = claimedOwner;
    return 0;
}

static int readLink(const char* path, char* target, size_t size)
{
    char real[PATH_MAX];
    if (backingPath(real, path) != 0) {
        return -ENAMETOOLONG;
    }
    const ssize_t length = readlink(real, target, size - 1);
    if (length < 0) {
        return -errno;
    }
    target[length] = '\0';
    return 0;
}

static int listFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* file, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)file;
    (void)flags;
    char real[PATH_MAX];
    DIR* folder = backingPath(real, path) == 0 ? opendir(real) : NULL;
    if (folder == NULL) {
        return -errno;
    }
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
        struct stat status = {0};
        status.st_ino = entry->d_ino;
        status.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &status, 0, 0) != 0) {
            break;
        }
    }
    closedir(folder);
    return 0;
}

static int openFile(const char* path, struct fuse_file_info* file)
{
    char real[PATH_MAX];
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    const int fd = backingPath(real, path) == 0 ? open(real, O_RDONLY | O_NOFOLLOW) : -1;
    if (fd < 0) {
        return -errno;
    }
    file->fh = (uint64_t)fd;
    return 0;
}

static int readFile(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    (void)path;
    const ssize_t got = pread((int)file->fh, buffer, size, offset);
    return got < 0 ? -errno : (int)got;
}

static int closeFile(const char* path, struct fuse_file_info* file)
{
    (void)path;
    close((int)file->fh);
    return 0;
}

static const struct fuse_operations operations = {
    .init = start,
    .getattr = getAttributes,
    .readlink = readLink,
    .readdir = listFolder,
    .open = openFile,
    .read = readFile,
    .release = closeFile,
};

int main(int argc, char* argv[])
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s BACKING_FOLDER MOUNT_POINT OWNER_UID [fuse options]\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    claimedOwner = (uid_t)strtoul(argv[3], NULL, 10);
    // FUSE's own arguments: the program, the mount point and the options.
    argv[3] = argv[2];
    argv[2] = argv[0];
    return fuse_main(argc - 2, argv + 2, &operations, NULL);
}
