#include "platform/linux/MountEntry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Mountinfo writes a space, tab, newline or backslash of a field as a backslash and three octal digits.
std::string Unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t index = 0; index < field.size(); ++index) {
        const bool octal =
            field[index] == '\\' && index + 3 < field.size() && field[index + 1] >= '0' && field[index + 1] <= '3';
        if (octal) {
            text.push_back(static_cast<char>(std::stoi(field.substr(index + 1, 3), nullptr, 8)));
            index += 3;
        } else {
            text.push_back(field[index]);
        }
    }
    return text;
}

struct MountInfoLine {
    std::string mountId;
    std::string device; // major:minor
    MountEntry entry;
};

std::optional<MountInfoLine> Parsed(const std::string& line)
{
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) {
        words.push_back(word);
    }
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::size_t separator = 6;
    while (separator < words.size() && words[separator] != "-") {
        ++separator;
    }
    if (separator + 2 >= words.size()) {
        return std::nullopt;
    }
    const std::string options = separator + 3 < words.size() ? Unescaped(words[separator + 3]) : std::string();
    return MountInfoLine{words[0],
                         words[2],
                         {Unescaped(words[3]), Unescaped(words[4]), Unescaped(words[separator + 1]),
                          Unescaped(words[separator + 2]), options}};
}

} // namespace

// By the mount id where the kernel tells it (a bind mount shows the same device under another root), else by
// the device.
std::optional<MountEntry> MountEntryOf(int folderFd)
{
    struct statx status {};
    if (statx(folderFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0) {
        return std::nullopt;
    }
    const bool byMountId = (status.stx_mask & STATX_MNT_ID) != 0;
    const std::string wanted = byMountId
                                   ? std::to_string(status.stx_mnt_id)
                                   : std::to_string(status.stx_dev_major) + ":" + std::to_string(status.stx_dev_minor);
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        const std::optional<MountInfoLine> parsed = Parsed(line);
        if (parsed && (byMountId ? parsed->mountId : parsed->device) == wanted) {
            return parsed->entry;
        }
    }
    return std::nullopt;
}
