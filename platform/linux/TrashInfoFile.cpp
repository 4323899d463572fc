/*
 * Claims a trash name by creating its info file with O_EXCL, so two runs cannot both take it, then
 * fills it in. The look into files/ comes after, while the name is already held. A name taken in
 * either folder moves the search to the next attempt.
 */
#include "platform/linux/TrashInfoFile.h"
#include "platform/linux/TrashInfoText.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

bool Exists(int folderFd, const std::string& name)
{
    struct stat status {};
    return fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno != EINTR) {
            ThrowSystemError("write");
        }
        // A short write leaves the rest for the next round; an interrupted one drops nothing and
        // is repeated.
        text.remove_prefix(written < 0 ? 0 : static_cast<std::size_t>(written));
    }
}

} // namespace

std::string WriteTrashInfo(const TrashFolder& trash, std::string_view name, std::string_view path, int& nextAttempt)
{
    for (;; ++nextAttempt) {
        // For a.txt, attempt 1 gives a.txt and attempt 2 gives a.2.txt.
        std::string entry = TrashEntryName(name, nextAttempt);
        const std::string infoName = entry + std::string(TrashInfoSuffix);
        FileDescriptor info(openat(trash.info(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!info.isOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            ThrowSystemError(infoName);
        }
        // A file left in files/ without its info is still someone's kept version.
        if (Exists(trash.files(), entry)) {
            unlinkat(trash.info(), infoName.c_str(), 0);
            continue;
        }
        try {
            WriteAll(info.get(), TrashInfoText(path, std::time(nullptr)));
            // Some file systems report a failed write only at close.
            if (info.close() != 0) {
                ThrowSystemError(infoName);
            }
        } catch (...) {
            unlinkat(trash.info(), infoName.c_str(), 0);
            throw;
        }
        // Returning skips the loop's own increment.
        ++nextAttempt;
        return entry;
    }
}
