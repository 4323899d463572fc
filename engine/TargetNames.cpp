/*
 * Checks names against what a target drive can hold, and finds names that match once case is
 * ignored. One scan turns down control and reserved characters, and FAT adds a test of the last
 * one. The twin search groups names by a numeric key first, so that only names with equal keys are
 * folded and compared.
 */
#include "engine/TargetNames.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr std::string_view refusedByFat = "\"*/:<>?\\|";

} // namespace

std::optional<std::string> NameProblem(std::string_view name, FileSystemTraits::NameRule rule)
{
    if (rule == FileSystemTraits::NameRule::Any) {
        return std::nullopt;
    }
    for (const char c : name) {
        // Without the cast, where char is signed, the bytes of accented UTF-8 letters would be
        // negative and pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "caractère de contrôle";
        }
        if (refusedByFat.find(c) != std::string_view::npos) {
            return std::string("caractère « ") + c + " »";
        }
    }
    // FAT drops them, so that "a." and "a" would be one file.
    if (rule == FileSystemTraits::NameRule::Fat && !name.empty()) {
        if (name.back() == '.') {
            return "point final";
        }
        if (name.back() == ' ') {
            return "espace final";
        }
    }
    return std::nullopt;
}

std::string CaseFolded(std::string_view name)
{
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

std::vector<std::size_t> CaseTwins(const std::vector<std::string_view>& names)
{
    // Sorted by a key of the folded name, twins stand side by side; equal keys are checked by the names.
    std::vector<std::pair<std::uint64_t, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t place = 0; place < names.size(); ++place) {
        // Overflow simply wraps, and different names may share a key: "b@" and "a_" both give
        // 3102.
        std::uint64_t key = 0;
        for (const char c : names[place]) {
            const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            key = key * 31 + static_cast<unsigned char>(folded);
        }
        keys.emplace_back(key, place);
    }
    // Equal keys sort by place, so the walk back below meets only earlier names.
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> twins;
    for (std::size_t at = 1; at < keys.size(); ++at) {
        for (std::size_t before = at; before-- > 0 && keys[before].first == keys[at].first;) {
            if (CaseFolded(names[keys[before].second]) == CaseFolded(names[keys[at].second])) {
                // One match is enough: for "A", "a", "a", places 1 and 2 are listed once each. The
                // result follows key order, not place order.
                twins.push_back(keys[at].second);
                break;
            }
        }
    }
    return twins;
}
