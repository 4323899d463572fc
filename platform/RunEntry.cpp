/*
 * Turns a run's registration into text and back, and decides whether two runs get in each other's
 * way. text() and FromText() must agree on the order: header, mode, process, path, then one line
 * for each identity in the chain. The parsing helpers share one view of the text and take off its
 * front what they have read; FromText() returns nothing as soon as a piece does not fit.
 */
#include "platform/RunEntry.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// Raised whenever what a registration holds changes: an entry of another version is never read.
constexpr std::string_view header = "dossaro-run 2";

// Whether `inner`'s folder is `outer`'s or one below it.
bool holds(const RunEntry& outer, const RunEntry& inner)
{
    // A chain starts with the folder itself and goes on with those above it. Identities are
    // compared, not paths, so two paths to one folder still match. front() needs a chain that is
    // not empty.
    return std::find(inner.chain.begin(), inner.chain.end(), outer.chain.front()) != inner.chain.end();
}

// The next line of `rest`, without its '\n'; none at the end or where no line ends.
std::optional<std::string_view> nextLine(std::string_view& rest)
{
    // A text cut off in the middle of a line is refused here rather than read as a shorter number.
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

// The two numbers of a line that holds a word, when given, then exactly two numbers.
std::optional<std::pair<std::uint64_t, std::uint64_t>> twoNumbers(std::string_view line, std::string_view word)
{
    if (!word.empty()) {
        // The size is tested before the index, since a line that is the word alone has no
        // character after it.
        if (!line.starts_with(word) || line.size() == word.size() || line[word.size()] != ' ') {
            return std::nullopt;
        }
        line.remove_prefix(word.size() + 1);
    }
    std::pair<std::uint64_t, std::uint64_t> numbers;
    const char* const end = line.data() + line.size();
    const auto first = std::from_chars(line.data(), end, numbers.first);
    // from_chars skips no spaces and reports a number too large for 64 bits, so "12 34" is read,
    // while "12  34" and "12 34 " are refused.
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') {
        return std::nullopt;
    }
    const auto second = std::from_chars(first.ptr + 1, end, numbers.second);
    if (second.ec != std::errc() || second.ptr != end) {
        return std::nullopt;
    }
    return numbers;
}

// The path, any byte in it, after its length in bytes: "path N\n", then the bytes and '\n'.
std::optional<std::string> pathOf(std::string_view& rest)
{
    const std::optional<std::string_view> line = nextLine(rest);
    std::size_t length = 0;
    if (!line || !line->starts_with("path ")) {
        return std::nullopt;
    }
    const char* const end = line->data() + line->size();
    const auto parsed = std::from_chars(line->data() + 5, end, length);
    // The length must leave room for the '\n' after the path, and testing that first keeps
    // rest[length] in range. With "path 2", the text "/a" and its '\n' take three bytes, and the
    // '\n' is at index 2.
    if (parsed.ec != std::errc() || parsed.ptr != end || length >= rest.size() || rest[length] != '\n') {
        return std::nullopt;
    }
    std::string path(rest.substr(0, length));
    rest.remove_prefix(length + 1);
    return path;
}

} // namespace

bool RunEntry::meets(const RunEntry& other) const
{
    // Two runs that only read never meet. Otherwise either folder may be the outer one, so both
    // directions are tried: a run writing in /a meets one reading /a/b, and the reverse.
    return (writes || other.writes) && (holds(*this, other) || holds(other, *this));
}

std::string RunEntry::text() const
{
    std::string text;
    text.append(header).append("\n").append(writes ? "writes" : "reads").append("\n");
    text.append("process ").append(std::to_string(process)).append(" ").append(std::to_string(processStart));
    text.append("\npath ").append(std::to_string(path.size())).append("\n").append(path).append("\n");
    for (const FileId& identity : chain) {
        text.append(std::to_string(identity.fileSystem.value)).append(" ").append(std::to_string(identity.file));
        text.append("\n");
    }
    return text;
}

std::optional<RunEntry> RunEntry::FromText(const std::string& content)
{
    std::string_view rest = content;
    const std::optional<std::string_view> first = nextLine(rest);
    // A wrong header leaves mode empty, and an empty optional equals neither word, so the test
    // below also covers a missing line.
    const std::optional<std::string_view> mode = first == header ? nextLine(rest) : std::nullopt;
    if (mode != "writes" && mode != "reads") {
        return std::nullopt;
    }
    const std::optional<std::string_view> processLine = nextLine(rest);
    const auto process = processLine ? twoNumbers(*processLine, "process") : std::nullopt;
    std::optional<std::string> path = process ? pathOf(rest) : std::nullopt;
    // Each step above reads only if the one before it succeeded, so an empty path stands for a
    // failure in any of them.
    if (!path) {
        return std::nullopt;
    }
    RunEntry entry{mode == "writes", std::move(*path), process->first, process->second, {}};
    while (!rest.empty()) {
        const std::optional<std::string_view> line = nextLine(rest);
        const auto identity = line ? twoNumbers(*line, "") : std::nullopt;
        if (!identity) {
            return std::nullopt;
        }
        entry.chain.push_back({{identity->first}, identity->second});
    }
    // holds() takes the first identity of a chain without checking, so an entry with none must not
    // get through.
    if (entry.chain.empty()) {
        return std::nullopt;
    }
    return entry;
}
