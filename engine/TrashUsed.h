#pragma once

#include <cstdint>
#include <string>

// A trash that received versions a run replaced, as its user finds it again.
struct TrashUsed {
    // The drive it is on, as a user knows it: the home folder's, a removable one (a USB key) or another.
    enum class Drive : std::uint8_t { Home, Removable, Fixed };
    Drive drive = Drive::Home;
    // What desktops name the drive: its mount point's last component (udisks names it after the label); empty
    // for the home trash.
    std::string driveName;
    // The folder where it keeps the versions themselves, absolute: what file managers show of that trash.
    std::string filesFolder;

    bool operator==(const TrashUsed&) const = default;
};
