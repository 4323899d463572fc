#pragma once

#include <string>

// A drive letter that Wine's mount manager maps to a folder, of a type of our choosing (as winecfg does), so
// that a test sees a removable or network drive without a restart of Wine. Removed when the object goes.
class WineDrive {
public:
    enum class Type { Removable = 2, Fixed = 3, Remote = 4 };
    // `folder` is a \\?\ path; `unixDevice`, when given, is the block device Wine reads the volume's file system
    // and serial number from.
    WineDrive(const std::wstring& folder, Type type, const std::string& unixDevice = {});
    ~WineDrive();
    WineDrive(const WineDrive&) = delete;
    WineDrive& operator=(const WineDrive&) = delete;

    // Empty when the drive is mapped; else why it is not (not under Wine, no free letter, ...).
    const std::string& problem() const { return problem_; }
    // "\\?\R:\"
    std::wstring root() const;
    // The folder's path on Linux; empty when not under Wine.
    static std::string UnixPathOf(const std::wstring& path);

private:
    bool define(wchar_t driveLetter, Type type, const std::string& mountPoint, const std::string& device);

    wchar_t letter = 0;
    std::string problem_;
};
