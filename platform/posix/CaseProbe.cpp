#include "platform/posix/CaseProbe.h"
#include "platform/posix/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

std::string CaseSwapped(std::string name)
{
    for (char& letter : name) {
        const auto byte = static_cast<unsigned char>(letter);
        letter = static_cast<char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
    }
    return name;
}

bool HasLetter(const std::string& name)
{
    return std::any_of(name.begin(), name.end(),
                       [](char letter) { return std::isalpha(static_cast<unsigned char>(letter)); });
}

// Not by identity: a FUSE driver numbers what it shows by the name it was asked for.
bool Found(int folderFd, const std::string& name)
{
    struct stat status {};
    return fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string ProbeName()
{
    std::random_device device;
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return ".dossaro-case-probe-" + std::string(text);
}

} // namespace

// Listed beside it, the name in the other case is another file: a FUSE driver may number what it shows by the
// name it was asked for, so the identity of what was found cannot say it.
std::optional<bool> IgnoresCaseOfEntries(int folderFd)
{
    const int listingFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const listing = listingFd < 0 ? nullptr : fdopendir(listingFd);
    if (listing == nullptr) {
        if (listingFd >= 0) {
            close(listingFd);
        }
        return std::nullopt;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, closedir);
    std::set<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        names.insert(entry->d_name);
    }
    for (const std::string& name : names) {
        if (HasLetter(name)) {
            const std::string swapped = CaseSwapped(name);
            return !names.contains(swapped) && Found(folderFd, swapped);
        }
    }
    return std::nullopt;
}

std::optional<bool> ProbeIgnoresCase(int folderFd)
{
    const std::string probe = ProbeName();
    FileDescriptor created(openat(folderFd, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!created.isOpen()) {
        return std::nullopt;
    }
    created.close();
    const bool ignored = Found(folderFd, CaseSwapped(probe));
    unlinkat(folderFd, probe.c_str(), 0);
    return ignored;
}
