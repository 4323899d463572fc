/*
 * Reads what /proc tells of processes and parses it as text. ReadSmallFile opens a file and
 * ReadAtMost reads it up to a limit; the start time, credentials and lock queries build on them
 * and return an empty optional when they can't tell. CouldUse reads nothing: it weighs
 * credentials, such as those ProcessCredentials returns, against a folder's status.
 */
#include "platform/linux/ProcessFacts.h"
#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace {

// Far above what a process's stat or status holds.
constexpr std::size_t largestProcessFile = 64 * 1024;
// Some hundred thousand locks: a list longer than that tells nothing either way.
constexpr std::size_t largestLockList = 8 * 1024 * 1024;

std::string procPath(pid_t process, const char* file)
{
    return "/proc/" + std::to_string(process) + "/" + file;
}

// The numbers after `key` on its line of a status file.
std::vector<unsigned long> numbersAfter(const std::string& status, const std::string& key)
{
    std::vector<unsigned long> numbers;
    // The key counts only at the start of a line, so the same letters further along a line are
    // passed over.
    const std::size_t start = status.starts_with(key) ? 0 : status.find("\n" + key);
    if (start == std::string::npos) {
        return numbers;
    }
    const std::size_t from = start + (start == 0 ? 0 : 1) + key.size();
    // Without a final newline the length is still larger than what remains, and substr stops at
    // the end of the text.
    std::istringstream line(status.substr(from, status.find('\n', from) - from));
    for (unsigned long number = 0; line >> number;) {
        numbers.push_back(number);
    }
    return numbers;
}

// Whether a line of /proc/locks is a flock held (not waited for) by `process` on the file `where`.
bool isHeldFlock(const std::string& line, const std::string& process, const std::string& where)
{
    std::istringstream words(line);
    std::string number;
    std::string kind;
    std::string advisory;
    std::string access;
    std::string holder;
    std::string file;
    words >> number >> kind >> advisory >> access >> holder >> file;
    // A waiting lock has "->" before its kind, which shifts the words by one: `kind` is then "->"
    // and the line does not match.
    return kind == "FLOCK" && holder == process && file == where;
}

} // namespace

std::optional<std::string> ReadAtMost(int fd, std::size_t limit)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // Loops because a read may return less than asked. A text of exactly `limit` bytes may have
    // been cut there, which the caller can't tell from a complete one.
    while (text.size() < limit && (got = read(fd, buffer, std::min(sizeof buffer, limit - text.size()))) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (got < 0) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ReadSmallFile(int folderFd, const char* path, std::size_t limit)
{
    // O_NONBLOCK keeps the opening of a FIFO from waiting for a writer, and O_NOFOLLOW refuses a
    // link as the last name. The type is then checked on the opened file itself, so it can't
    // change in between.
    const FileDescriptor file(openat(folderFd, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return ReadAtMost(file.get(), limit);
}

std::optional<std::uint64_t> ProcessStartTime(pid_t process)
{
    const std::optional<std::string> stat =
        ReadSmallFile(AT_FDCWD, procPath(process, "stat").c_str(), largestProcessFile);
    // The command's name comes second, between parentheses, and may hold anything: fields are counted after it.
    const std::size_t nameEnd = stat ? stat->rfind(')') : std::string::npos;
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat->substr(nameEnd + 1));
    std::string field;
    // The state, first after the name, is field 3. Each pass overwrites `field`, which leaves
    // field 22 at the end; in "7 (a) b) S 1 ..." the count starts at "S". If the fields run out
    // sooner, the stream has failed and the check below returns none.
    for (int number = 3; number <= 22 && fields >> field; ++number) {
    }
    std::uint64_t start = 0;
    const auto parsed = std::from_chars(field.data(), field.data() + field.size(), start);
    if (!fields || parsed.ec != std::errc() || parsed.ptr != field.data() + field.size()) {
        return std::nullopt;
    }
    return start;
}

std::optional<Credentials> ProcessCredentials(pid_t process)
{
    const std::optional<std::string> status =
        ReadSmallFile(AT_FDCWD, procPath(process, "status").c_str(), largestProcessFile);
    if (!status) {
        return std::nullopt;
    }
    const std::vector<unsigned long> users = numbersAfter(*status, "Uid:");
    const std::vector<unsigned long> groups = numbersAfter(*status, "Gid:");
    if (users.empty() || groups.empty()) {
        return std::nullopt;
    }
    // The kernel writes the real, effective, saved and file system ids in that order, so the first
    // is the real one.
    Credentials credentials{static_cast<uid_t>(users.front()), static_cast<gid_t>(groups.front()), {}};
    for (const unsigned long group : numbersAfter(*status, "Groups:")) {
        credentials.groups.push_back(static_cast<gid_t>(group));
    }
    return credentials;
}

std::optional<bool> HoldsFileLock(pid_t process, const struct stat& file)
{
    // One byte more than allowed, so that a list cut short shows by its size and is not taken for
    // one without the lock.
    const std::optional<std::string> locks = ReadSmallFile(AT_FDCWD, "/proc/locks", largestLockList + 1);
    if (!locks || locks->size() > largestLockList) {
        return std::nullopt;
    }
    char where[64];
    // The kernel's own notation, device in hexadecimal and inode in decimal: device 8:17 with
    // inode 1234 gives "08:11:1234".
    std::snprintf(where, sizeof where, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    const std::string holder = std::to_string(process);
    std::istringstream lines(*locks);
    for (std::string line; std::getline(lines, line);) {
        if (isHeldFlock(line, holder, where)) {
            return true;
        }
    }
    return false;
}

bool CouldUse(const Credentials& who, const struct stat& folder, bool writes)
{
    if (who.user == 0) {
        return true;
    }
    const bool inGroup = folder.st_gid == who.group ||
                         std::find(who.groups.begin(), who.groups.end(), folder.st_gid) != who.groups.end();
    // Only one class applies, as in the kernel: an owner whose own bits refuse is not helped by
    // those of the group or others.
    const unsigned shift = folder.st_uid == who.user ? 6 : inGroup ? 3 : 0;
    const unsigned bits = (folder.st_mode >> shift) & 07;
    // Search is needed either way. With mode 0750, a group member has bits 5: reading wants 5 and
    // passes, writing wants 3 and fails.
    const unsigned wanted = (writes ? 02u : 04u) | 01u;
    return (bits & wanted) == wanted;
}
