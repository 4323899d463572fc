#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

// Keeps each version a copy is about to replace: in the Recycle Bin where the target's drive has a working
// one, else in a hidden versions folder at the top of the chosen target folder. Thread-safe.
class ReplacedVersions {
public:
    explicit ReplacedVersions(bool keep);
    // Moves the file at `target` (a \\?\ path) out of the way, keeping it; `top` is the \\?\ path of the
    // chosen folder it lies below. Throws std::system_error when the version cannot be kept (then the caller
    // replaces nothing).
    void keep(const std::wstring& target, const std::wstring& top);
    // Below `top`, the folder where this run kept versions ("\\.dossaro-versions\\<stamp>"), or "".
    std::string versionsFolderBelow(const std::wstring& top) const;

private:
    bool hasWorkingRecycleBin(const std::wstring& volumeRoot);
    void keepInRecycleBin(const std::wstring& target, const std::wstring& top, const std::wstring& root);
    std::wstring runStamp();
    void keptBelow(const std::wstring& top);

    const bool keepVersions;
    std::mutex moves;
    mutable std::mutex mutex;
    std::map<std::wstring, bool> binByVolume;
    // One stamp for the whole run, taken when it first keeps a version.
    std::wstring stamp;
    std::set<std::wstring> topsWithVersions;
};
