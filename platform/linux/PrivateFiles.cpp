/*
 * Makes folders and files for this user alone and swaps a new file into place while keeping the
 * earlier one. ReplaceKeepingPrevious syncs only the folder's names, so the written file's content
 * has to go through FlushToDisk before it. Folder problems come back as text, opening errors as an
 * error_code, and failures to sync or replace as exceptions.
 */
#include "platform/PrivateFiles.h"
#include "platform/linux/OwnFolder.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string FolderOf(const std::string& file)
{
    return file.substr(0, file.rfind('/'));
}

// Writes `path` (a file, or a folder's names) through to its disk.
void Sync(const std::string& path, int flags)
{
    const FileDescriptor descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (!descriptor.isOpen() || fsync(descriptor.get()) != 0) {
        ThrowSystemError(path);
    }
}

} // namespace

// PrepareOwnFolder checks the way there and follows the links it trusts; the folder itself must be no link.
std::string MakePrivateFolder(const std::string& folder)
{
    if (std::string problem = PrepareOwnFolder(folder, true); !problem.empty()) {
        return problem;
    }
    struct stat status {};
    return lstat(folder.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? "le dossier " + folder + " est un lien"
                                                                          : std::string();
}

std::FILE* CreatePrivateFile(const std::string& path, std::error_code& error)
{
    // O_EXCL makes this fail on any name already there, even a dangling link, so nothing existing
    // is opened or cut short.
    FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    std::FILE* file = fd.isOpen() ? fdopen(fd.get(), "w") : nullptr;
    if (file == nullptr) {
        // Taken before close and unlink, which may change errno.
        error.assign(errno, std::generic_category());
        if (fd.isOpen()) {
            // Here only fdopen failed: the empty file is this call's own, so it is removed.
            fd.close();
            unlink(path.c_str());
        }
        return nullptr;
    }
    // The stream owns the descriptor from here on, and fclose will close it.
    fd.release();
    return file;
}

std::FILE* OpenPrivateFile(const std::string& path, std::error_code& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        error.assign(errno, std::generic_category());
    }
    return file;
}

void FlushToDisk(const std::string& path)
{
    Sync(path, 0);
}

void ReplaceKeepingPrevious(const std::string& written, const std::string& target, const std::string& kept,
                            const std::string& previous)
{
    if (PrivateFileExists(kept)) {
        // link does not replace an existing name, so the old `previous` has to go first; its
        // absence is fine.
        if (unlink(previous.c_str()) != 0 && errno != ENOENT) {
            ThrowSystemError(previous);
        }
        // A hard link leaves `kept` in place meanwhile; rename serves file systems without hard
        // links, such as FAT.
        if (link(kept.c_str(), previous.c_str()) != 0 && rename(kept.c_str(), previous.c_str()) != 0) {
            ThrowSystemError(previous);
        }
    }
    if (rename(written.c_str(), target.c_str()) != 0) {
        ThrowSystemError(target);
    }
    // The renames are changes to the folder, so it is the folder that must reach the disk for them
    // to outlast a power cut.
    Sync(FolderOf(target), O_DIRECTORY);
}

std::tm LocalTimeOf(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}
