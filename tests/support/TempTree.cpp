/*
 * Builds and inspects files below a uniquely named folder in the system's temporary directory.
 * Relative names become absolute in path(), and fsPath then turns them into std::filesystem paths
 * without losing their UTF-8. Times go through setLastWriteAt and lastWriteAt instead, which have
 * a Windows and a POSIX version and throw on failure. The destructor ignores errors, since it must
 * not throw.
 */
#include "tests/support/TempTree.h"

#ifdef _WIN32
#include "platform/windows/FileHandle.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsFolder.h"

#include <windows.h>

#include <random>
#else
#include "platform/posix/PosixFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The tree's paths are UTF-8, as the program holds them: std::filesystem reads a plain string in the ANSI
// code page on Windows.
fs::path fsPath(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::u8string& text)
{
    return std::string(text.begin(), text.end());
}

// The file's own times as the system keeps them: std::filesystem drops the fraction on Windows.
#ifdef _WIN32
FileHandle openForTimes(const std::string& path, DWORD access)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so that folders' times
    // can be set and read too. The three share modes allow for handles that others hold with read,
    // write or delete access.
    FileHandle file(CreateFileW(LongPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.isOpen()) {
        throw std::runtime_error("cannot open " + path);
    }
    return file;
}

void setLastWriteAt(const std::string& path, FileTime time)
{
    const auto ticks = static_cast<std::uint64_t>(TicksOf(time));
    // FILETIME takes the count in two 32-bit halves, the low one first: 0x100000002 ticks become 2
    // and 1.
    const FILETIME lastWrite{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    if (!SetFileTime(openForTimes(path, FILE_WRITE_ATTRIBUTES).get(), nullptr, nullptr, &lastWrite)) {
        throw std::runtime_error("SetFileTime failed on " + path);
    }
}

FileTime lastWriteAt(const std::string& path)
{
    return InfoOfHandle(openForTimes(path, FILE_READ_ATTRIBUTES).get(), path).lastWrite;
}
#else
void setLastWriteAt(const std::string& path, FileTime time)
{
    // The first entry is the access time, the second the last write; both get the same value. The
    // flag 0 below follows a symbolic link, as stat does in lastWriteAt, so both functions work on
    // the link's target.
    const timespec times[2] = {TimespecOf(time), TimespecOf(time)};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("utimensat failed on " + path);
    }
}

FileTime lastWriteAt(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        throw std::runtime_error("stat failed on " + path);
    }
    return FileTimeOf(status.st_mtim);
}
#endif

} // namespace

TempTree::TempTree()
{
#ifdef _WIN32
    // create_directory fails on a name already taken, as mkdtemp would pass over it.
    std::random_device random;
    // Only false, for a folder that already exists, leads to another number. Other errors throw
    // out of the loop, so it does not spin where nothing can be created.
    for (;;) {
        const fs::path candidate = fs::temp_directory_path() / ("dossaro-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            root = utf8Of(candidate.u8string());
            return;
        }
    }
#else
    std::string pattern = (fs::temp_directory_path() / "dossaro-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer, and `pattern` holds the
    // real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root = pattern;
#endif
}

TempTree::~TempTree()
{
    std::error_code ignored;
    // Folders made read-only by a test would keep their content; Windows keeps a read-only file too.
    for (auto it = fs::recursive_directory_iterator(fsPath(root), ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Changing permissions through a link would alter its target, which may lie outside the
        // tree. A folder gets its rights back before increment descends into it; without them its
        // content could not be listed.
        if (!it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(fsPath(root), ignored);
}

std::string TempTree::path(const std::string& relative) const
{
    return relative.empty() ? root : root + "/" + relative;
}

void TempTree::build(std::initializer_list<std::string> entries)
{
    for (const std::string& entry : entries) {
        if (entry.ends_with('/')) {
            fs::create_directories(fsPath(path(entry)));
        } else {
            writeFile(entry, entry);
        }
    }
}

void TempTree::writeFile(const std::string& relative, const std::string& content)
{
    const fs::path file = fsPath(path(relative));
    // Makes missing parents here, so that the entries given to build may come in any order.
    fs::create_directories(file.parent_path());
    // The stream is a temporary: it is closed, and the content flushed, at the end of this
    // statement, so a read right after sees it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

std::string TempTree::readFile(const std::string& relative) const
{
    std::ostringstream content;
    // A file that cannot be opened reads as "", just like an empty one; ask exists() to tell them
    // apart.
    content << std::ifstream(fsPath(path(relative)), std::ios::binary).rdbuf();
    return content.str();
}

bool TempTree::exists(const std::string& relative) const
{
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing.
    return fs::exists(fs::symlink_status(fsPath(path(relative))));
}

void TempTree::setLastWrite(const std::string& relative, FileTime time)
{
    setLastWriteAt(path(relative), time);
}

FileTime TempTree::lastWrite(const std::string& relative) const
{
    return lastWriteAt(path(relative));
}

std::vector<std::string> TempTree::listing(const std::string& relative) const
{
    std::vector<std::string> entries;
    const fs::path base = fsPath(path(relative));
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        std::string name = utf8Of(fs::relative(entry.path(), base).generic_u8string());
        entries.push_back(entry.is_directory() ? name + "/" : name);
    }
    // Directory iteration has no set order. The sort is by character and the added '/' takes part:
    // a file "a-b" comes before a folder "a/".
    std::sort(entries.begin(), entries.end());
    return entries;
}
