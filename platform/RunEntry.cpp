#include "platform/RunEntry.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* header = "dossaro-run 1";

// Whether `inner`'s folder is `outer`'s or one below it.
bool holds(const RunEntry& outer, const RunEntry& inner)
{
    return std::find(inner.chain.begin(), inner.chain.end(), outer.chain.front()) != inner.chain.end();
}

} // namespace

bool RunEntry::meets(const RunEntry& other) const
{
    return (writes || other.writes) && (holds(*this, other) || holds(other, *this));
}

std::string RunEntry::text() const
{
    std::ostringstream text;
    text << header << '\n' << (writes ? "writes" : "reads") << '\n';
    for (const FileId& identity : chain) {
        text << identity.fileSystem.value << ' ' << identity.file << '\n';
    }
    return text.str();
}

std::optional<RunEntry> RunEntry::FromText(const std::string& content)
{
    std::istringstream text(content);
    std::string line;
    std::string mode;
    if (!std::getline(text, line) || line != header || !std::getline(text, mode) ||
        (mode != "writes" && mode != "reads")) {
        return std::nullopt;
    }
    RunEntry entry{mode == "writes", {}};
    unsigned long long fileSystem = 0;
    unsigned long long file = 0;
    while (text >> fileSystem >> file) {
        entry.chain.push_back({{fileSystem}, file});
    }
    if (entry.chain.empty()) {
        return std::nullopt;
    }
    return entry;
}
