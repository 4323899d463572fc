#include "platform/PrivateFiles.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 as the program holds them; std::filesystem would read a plain string in the system's
// code page on Windows.
fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::string PrivatePath(const std::string& folder, const std::string& name)
{
    return Utf8Of(PathOf(folder) / PathOf(name));
}

std::vector<std::string> PrivateFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(PathOf(folder), error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() != fs::file_type::regular) {
            continue;
        }
        try {
            names.push_back(Utf8Of(it->path().filename()));
        } catch (const std::exception&) {
            // A name Windows holds as broken UTF-16 is none of ours.
        }
    }
    return names;
}

bool PrivateFileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(PathOf(path), error));
}

void RemovePrivateFile(const std::string& path)
{
    std::error_code error;
    if (!fs::remove(PathOf(path), error) && error) {
        throw std::system_error(error, path);
    }
}

bool RenamePrivateFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::rename(PathOf(from), PathOf(to), error);
    return !error;
}
