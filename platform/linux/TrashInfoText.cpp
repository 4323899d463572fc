#include "platform/linux/TrashInfoText.h"

#include <climits>

namespace {

// Longer ones are no extension a user would recognise, rather part of the name.
constexpr std::size_t LongestExtension = 16;

// For a name too long to keep anything visible of it.
constexpr std::string_view StandInStem = "fichier";

bool IsUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           std::string_view("-._~").find(static_cast<char>(byte)) != std::string_view::npos;
}

// At most `size` bytes of `text`, never ending inside a UTF-8 sequence.
std::string_view CutToFit(std::string_view text, std::size_t size)
{
    if (text.size() <= size) {
        return text;
    }
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
        --size;
    }
    return text.substr(0, size);
}

} // namespace

std::string PercentEncoded(std::string_view path)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || byte == '/') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0xF];
        }
    }
    return encoded;
}

std::string TrashInfoText(std::string_view path, std::time_t deletion)
{
    tm local{};
    localtime_r(&deletion, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + PercentEncoded(path) + "\nDeletionDate=" + date + "\n";
}

std::string TrashEntryName(std::string_view name, int attempt)
{
    constexpr std::size_t Longest = NAME_MAX - TrashInfoSuffix.size();
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != 0 && dot != std::string_view::npos && name.size() - dot <= LongestExtension;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view{};
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    const std::string number = attempt > 1 ? "." + std::to_string(attempt) : std::string{};
    std::string entry(CutToFit(stem, Longest - number.size() - extension.size()));
    // Cut down to nothing (a name of UTF-8 continuation bytes) or to dots, it would be no name or a hidden one.
    if (entry.size() < stem.size() && entry.find_first_not_of('.') == std::string::npos) {
        entry = StandInStem;
    }
    return entry.append(number).append(extension);
}
