#include "tests/support/TempTree.h"
#include "platform/posix/PosixFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    std::string pattern = (fs::temp_directory_path() / "dossaro-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root = pattern;
}

TempTree::~TempTree()
{
    std::error_code ignored;
    // Folders made read-only by a test would keep their content.
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root, ignored);
}

std::string TempTree::path(const std::string& relative) const
{
    return relative.empty() ? root : root + "/" + relative;
}

void TempTree::build(std::initializer_list<std::string> entries)
{
    for (const std::string& entry : entries) {
        if (entry.ends_with('/')) {
            fs::create_directories(path(entry));
        } else {
            writeFile(entry, entry);
        }
    }
}

void TempTree::writeFile(const std::string& relative, const std::string& content)
{
    const fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

std::string TempTree::readFile(const std::string& relative) const
{
    std::ostringstream content;
    content << std::ifstream(path(relative), std::ios::binary).rdbuf();
    return content.str();
}

bool TempTree::exists(const std::string& relative) const
{
    return fs::exists(fs::symlink_status(path(relative)));
}

void TempTree::setLastWrite(const std::string& relative, FileTime time)
{
    const timespec times[2] = {TimespecOf(time), TimespecOf(time)};
    if (utimensat(AT_FDCWD, path(relative).c_str(), times, 0) != 0) {
        throw std::runtime_error("utimensat failed on " + relative);
    }
}

FileTime TempTree::lastWrite(const std::string& relative) const
{
    struct stat status {};
    if (stat(path(relative).c_str(), &status) != 0) {
        throw std::runtime_error("stat failed on " + relative);
    }
    return FileTimeOf(status.st_mtim);
}

std::vector<std::string> TempTree::listing(const std::string& relative) const
{
    std::vector<std::string> entries;
    const fs::path base = path(relative);
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        std::string name = fs::relative(entry.path(), base).string();
        entries.push_back(entry.is_directory() ? name + "/" : name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}
