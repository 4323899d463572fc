#include "platform/linux/RunRegistry.h"
#include "platform/linux/ProcessFacts.h"
#include "platform/posix/PosixFolder.h"
#include "platform/posix/SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

namespace {

// Every user's runs must pick the same folder, and none a user could swap for another: root's, sticky and
// writable by all. On Debian /var/lock is a link to /run/lock and is passed over as a link.
constexpr const char* candidates[] = {"/run/lock", "/var/lock", "/tmp"};
constexpr const char* namePrefix = "dossaro-run-";
// A registration is written under this name first: readers never see one half-written or not yet locked.
// One left by a run killed at that moment is never read.
constexpr char draftMark = '.';
// Room for a path and a chain of folders deeper than paths go; anything larger is not read.
constexpr std::size_t largestEntry = 256 * 1024;

std::string randomPart()
{
    unsigned long long value = 0;
    if (getrandom(&value, sizeof value, 0) != sizeof value) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        value = static_cast<unsigned long long>(now.tv_sec) << 30 ^ static_cast<unsigned long long>(now.tv_nsec);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

// Whether the folder at path `inner` is the one at `outer` or lies below it, by their text alone.
bool liesWithin(std::string_view inner, std::string_view outer)
{
    return inner.starts_with(outer) &&
           (inner.size() == outer.size() || outer.ends_with('/') || inner[outer.size()] == '/');
}

// Each time whole: a full file system may take part of it.
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written <= 0) {
            errno = written == 0 ? ENOSPC : errno;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The folder at the absolute `path`, reached one name at a time from the root without following a link or
// going back up: a registration's path is checked only on the names it shows.
FileDescriptor openPlainFolder(const std::string& path)
{
    FileDescriptor current(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t start = 1; current.isOpen() && start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") {
            return FileDescriptor();
        }
        current = FileDescriptor(openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        start = end + 1;
    }
    return current;
}

[[noreturn]] void throwError(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

} // namespace

RunRegistry::Registration::Registration(std::shared_ptr<const FileDescriptor> registry, std::string name,
                                        FileDescriptor file)
    : registry(std::move(registry))
    , name(std::move(name))
    , file(std::move(file))
{
}

RunRegistry::Registration::~Registration()
{
    if (file.isOpen()) {
        unlinkat(registry->get(), name.c_str(), 0);
    }
}

RunRegistry::RunRegistry()
    : ownPrefix(namePrefix + std::to_string(getpid()) + "-" + randomPart() + "-")
{
    for (const char* candidate : candidates) {
        FileDescriptor fd(open(candidate, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (fd.isOpen() && fstat(fd.get(), &status) == 0 && status.st_uid == 0 && (status.st_mode & S_ISVTX) != 0 &&
            (status.st_mode & S_IWOTH) != 0) {
            folder = std::make_shared<const FileDescriptor>(std::move(fd));
            path = candidate;
            return;
        }
        // The first one is the one runs use nearly everywhere: its problem is the one to tell.
        if (!unusable) {
            unusable = std::error_code(fd.isOpen() ? EPERM : errno, std::generic_category());
        }
    }
}

std::optional<RunRegistry::Registration> RunRegistry::enter(int folderFd, bool writes)
{
    if (!folder) {
        throw std::system_error(unusable, candidates[0]);
    }
    const RunEntry entry = entryOf(folderFd, writes);
    // Registered before the others are read: of two runs that start at once, at least one sees the other.
    Registration registration = publish(entry);
    if (meetsAnotherRun(entry)) {
        return std::nullopt;
    }
    return registration;
}

// Through ".." from the open folder rather than by path, so that a link or a bind mount on the way counts
// as what it is; above a mount's top, ".." leads into the mount above. A folder that cannot be searched
// ends the chain there.
std::vector<FileId> RunRegistry::identityChain(int folderFd)
{
    std::vector<FileId> chain;
    struct stat status {};
    if (fstat(folderFd, &status) != 0) {
        return chain;
    }
    chain.push_back({status.st_dev, status.st_ino});
    FileDescriptor current;
    // Deeper than any real tree: a file system whose ".." never reaches the root must not hold the run.
    constexpr std::size_t deepest = 4096;
    while (chain.size() < deepest) {
        FileDescriptor parent(
            openat(current.isOpen() ? current.get() : folderFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent.isOpen() || fstat(parent.get(), &status) != 0) {
            return chain;
        }
        const FileId above = IdOf(status);
        if (above == chain.back()) {
            return chain; // the root is its own parent
        }
        chain.push_back(above);
        current = std::move(parent);
    }
    return chain;
}

// The path the system gives the open folder, checked as other runs will check it: a registration they
// would not count must not let the run start.
RunEntry RunRegistry::entryOf(int folderFd, bool writes)
{
    RunEntry entry{writes, {}, static_cast<std::uint64_t>(getpid()), 0, identityChain(folderFd)};
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folderFd)).c_str(), path.data(), path.size());
    if (length < 0) {
        ThrowSystemError("/proc/self/fd");
    }
    if (static_cast<std::size_t>(length) >= path.size()) {
        throwError(ENAMETOOLONG, "/proc/self/fd");
    }
    entry.path = path.substr(0, static_cast<std::size_t>(length));
    const FileDescriptor named(openPlainFolder(entry.path));
    if (entry.chain.empty() || !named.isOpen() || identityChain(named.get()) != entry.chain) {
        throwError(ENOENT, entry.path);
    }
    const std::optional<std::uint64_t> start = ProcessStartTime(getpid());
    if (!start) {
        throwError(ENOENT, "/proc/self/stat");
    }
    entry.processStart = *start;
    return entry;
}

// Locked for as long as the run lives, so that a registration whose lock can be taken is a dead run's;
// readable by every user's runs whatever the umask.
RunRegistry::Registration RunRegistry::publish(const RunEntry& entry)
{
    const std::string written = entry.text();
    if (written.size() > largestEntry) {
        throwError(EFBIG, entry.path);
    }
    const std::string name = ownPrefix + std::to_string(++entered);
    const std::string draft = draftMark + name;
    FileDescriptor file(
        openat(folder->get(), draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.isOpen()) {
        ThrowSystemError(path + "/" + draft);
    }
    if (fchmod(file.get(), 0644) != 0 || flock(file.get(), LOCK_EX) != 0 || !writeAll(file.get(), written) ||
        renameat(folder->get(), draft.c_str(), folder->get(), name.c_str()) != 0) {
        const int error = errno;
        unlinkat(folder->get(), draft.c_str(), 0);
        throwError(error, path + "/" + draft);
    }
    return Registration(folder, name, std::move(file));
}

// Only regular files of the registrations' names are opened: whatever else users leave there (FIFOs,
// links, thousands of files) is passed over at the cost of a look at its name.
bool RunRegistry::meetsAnotherRun(const RunEntry& entry) const
{
    // Listed afresh each time: a listing opened before a registration was named may not show it.
    const int listingFd = openat(folder->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const listing = listingFd < 0 ? nullptr : fdopendir(listingFd);
    if (listing == nullptr) {
        const int error = errno;
        if (listingFd >= 0) {
            close(listingFd);
        }
        throwError(error, path);
    }
    bool met = false;
    while (const dirent* found = readdir(listing)) {
        const std::string_view name = found->d_name;
        if (!name.starts_with(namePrefix) || name.starts_with(ownPrefix) ||
            (found->d_type != DT_REG && found->d_type != DT_UNKNOWN)) {
            continue;
        }
        struct stat file {};
        const std::optional<RunEntry> other = entryIn(found->d_name, file);
        if (other && entry.meets(*other) && counts(entry, *other, file)) {
            met = true;
            break;
        }
    }
    closedir(listing);
    return met;
}

// Nothing for a registration left by a dead run, which is removed when it is this user's (the sticky
// folder lets no one remove another user's), nor for what is no registration.
std::optional<RunEntry> RunRegistry::entryIn(const char* name, struct stat& file) const
{
    const FileDescriptor fd(openat(folder->get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen() || fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode) ||
        file.st_size > static_cast<off_t>(largestEntry)) {
        return std::nullopt;
    }
    if (flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
        if (file.st_uid == geteuid()) {
            unlinkat(folder->get(), name, 0);
        }
        return std::nullopt;
    }
    const std::optional<std::string> text = ReadAtMost(fd.get(), largestEntry);
    return text ? RunEntry::FromText(*text) : std::nullopt;
}

// A reader of a folder around ours reads what we write only where its user may read our folder: anyone may
// read "/", and most folders root backs up into are closed to other users.
bool RunRegistry::readsInto(const RunEntry& ours, const RunEntry& other, const Credentials& reader)
{
    if (other.writes || ours.path == other.path || !liesWithin(ours.path, other.path)) {
        return true;
    }
    const FileDescriptor folder(openPlainFolder(ours.path));
    struct stat status {};
    return folder.isOpen() && fstat(folder.get(), &status) == 0 && CouldUse(reader, status, false);
}

// Whether the system confirms what another run's registration says, the cheapest checks first. Its path
// must lie on ours or within it, without links: a path elsewhere could lead into a file system that never
// answers.
bool RunRegistry::counts(const RunEntry& ours, const RunEntry& other, const struct stat& file)
{
    if (!other.path.starts_with('/') || !(liesWithin(ours.path, other.path) || liesWithin(other.path, ours.path))) {
        return false;
    }
    const FileDescriptor named(openPlainFolder(other.path));
    struct stat folderStatus {};
    if (!named.isOpen() || fstat(named.get(), &folderStatus) != 0 || identityChain(named.get()) != other.chain) {
        return false;
    }
    if (other.process == 0 || other.process > static_cast<std::uint64_t>(INT_MAX)) {
        return false;
    }
    const auto process = static_cast<pid_t>(other.process);
    const std::optional<Credentials> credentials = ProcessCredentials(process);
    if (!credentials || credentials->user != file.st_uid || !CouldUse(*credentials, folderStatus, other.writes) ||
        !readsInto(ours, other, *credentials)) {
        return false;
    }
    // Where the list of locks is too long to read, the run is taken at its word: it passed all the rest.
    return ProcessStartTime(process) == other.processStart && HoldsFileLock(process, file).value_or(true);
}
