#pragma once

#include <string>

// A new empty folder, removed with all it holds when the object goes; paths are \\?\ paths.
class WindowsTempFolder {
public:
    // In `parent` (a \\?\ path); by default in the current folder, which CTest makes the build folder.
    explicit WindowsTempFolder(const std::wstring& parent = {});
    ~WindowsTempFolder();
    WindowsTempFolder(const WindowsTempFolder&) = delete;
    WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

    const std::wstring& path() const { return folder; }
    // `relative` (with `\`) below the folder.
    std::wstring path(const std::wstring& relative) const { return folder + L'\\' + relative; }

private:
    std::wstring folder;
};

// Writes `content` to a new or emptied file at `path`, making the folders above it.
void WriteFile(const std::wstring& path, const std::string& content);
// The content of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::wstring& path);
bool Exists(const std::wstring& path);
