/*
 * Builds the names of staged copies and reads them back to decide whether an entry may go. make()
 * joins four parts with the separator and ownerOf() splits at the same one, so a change to the
 * form of a name has to be made in both. isLeftover() judges by age first and asks after the
 * process only when the name parses and carries this host's name.
 */
#include "platform/StagingName.h"
#include "platform/ThisComputer.h"

#include <charconv>
#include <optional>

namespace {

// Keeps names far below NAME_MAX whatever the host is called.
constexpr std::size_t longestHost = 64;
// Not among the characters cleanHost() lets through, so a host "a.b" becomes "a_b" and the name
// still splits into its four parts.
constexpr char separator = '.';

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

std::string cleanHost(std::string_view host)
{
    std::string clean(host.substr(0, longestHost));
    for (char& c : clean) {
        if (!isHostCharacter(c)) {
            c = '_';
        }
    }
    // The host part is never empty, as ownerOf() takes an empty one for a name that make() did not
    // produce.
    return clean.empty() ? "_" : clean;
}

template <typename Number> bool isNumber(std::string_view text, Number& number, int base = 10)
{
    // from_chars stops at the first character that does not fit, so the end is compared too: "12x"
    // is no number. A minus sign does pass for a signed type.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The host is a view into the name given to ownerOf() and is valid only as long as that text.
struct Owner {
    std::string_view host;
    pid_t pid = 0;
};

std::optional<Owner> ownerOf(std::string_view name)
{
    std::string_view parts[4];
    for (std::string_view& part : parts) {
        const std::size_t end = name.find(separator);
        part = name.substr(0, end);
        // With too few parts the rest come out empty and fail as numbers; text still left after
        // the fourth marks a name with too many.
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
    }
    Owner owner{parts[0]};
    std::uint64_t number = 0;
    // A pid of 0 or less would name a process group to kill().
    if (!name.empty() || owner.host.empty() || !isNumber(parts[1], owner.pid) || owner.pid <= 0 ||
        parts[2].size() != 16 || !isNumber(parts[2], number, 16) || !isNumber(parts[3], number)) {
        return std::nullopt;
    }
    return owner;
}

} // namespace

const std::string& StagingName::thisHost()
{
    static const std::string host = cleanHost(ComputerName());
    return host;
}

std::string StagingName::make(std::string_view host, pid_t pid, std::uint64_t random, std::uint64_t counter)
{
    char randomDigits[17];
    const auto end = std::to_chars(randomDigits, randomDigits + 16, random, 16).ptr;
    // to_chars writes no leading zeros: 0xab gives "ab", which gets 14 zeros in front, since
    // ownerOf() insists on 16 digits.
    std::string randomPart(16 - static_cast<std::size_t>(end - randomDigits), '0');
    randomPart.append(randomDigits, end);
    return cleanHost(host) + separator + std::to_string(pid) + separator + randomPart + separator +
           std::to_string(counter);
}

bool StagingName::isLeftover(std::string_view name, time_t changed, time_t now)
{
    if (now - changed > abandonedAfter) {
        return true;
    }
    // Only this host's processes can be asked.
    const std::optional<Owner> owner = ownerOf(name);
    return owner && owner->host == thisHost() && HasProcessEnded(owner->pid);
}
