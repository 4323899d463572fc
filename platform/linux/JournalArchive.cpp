/*
 * Gives the journal its default folder, creates its folder and files, and converts times to local
 * time. A journal file that cannot be created is reported through the error code and a null
 * pointer.
 */
#include "platform/JournalArchive.h"
#include "platform/JournalFiles.h"
#include "platform/linux/OwnFolder.h"
#include "platform/posix/XdgFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::string JournalArchive::DefaultFolder()
{
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    return state.empty() ? state : state + "/dossaro/journal";
}

std::string PathInFolder(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

// Missing folders are created private, as the XDG Base Directory rules ask.
std::string MakeJournalFolder(const std::string& folder)
{
    return PrepareOwnFolder(folder, true);
}

std::FILE* CreateJournalFile(const std::string& path, std::error_code& error)
{
    // O_EXCL makes a taken name fail with EEXIST, so an earlier journal is never truncated.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error.assign(errno, std::generic_category());
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        // Taken before close and unlink, which may overwrite errno.
        error.assign(errno, std::generic_category());
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

std::tm LocalTimeOf(std::time_t time)
{
    std::tm local{};
    // Fills the caller's own struct, where localtime would share one static buffer between
    // threads.
    localtime_r(&time, &local);
    return local;
}
