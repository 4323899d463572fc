/*
 * Matches a name against a mask in one walk with a single point to fall back to. MatchesMask
 * handles '*' itself and hands other mask characters to stepMatches, which turns to
 * BracketClassHolds for a class. Both helpers pass back where the mask goes on, since one
 * character of the name may use up several of the mask.
 */
#include "engine/NameMask.h"

#include <cstddef>

bool BracketClassHolds(std::string_view mask, std::size_t at, char c, std::size_t& end)
{
    std::size_t i = at + 1;
    const bool negated = i < mask.size() && (mask[i] == '!' || mask[i] == '^');
    if (negated) {
        ++i;
    }
    bool holds = false;
    // A ']' right after the opening or the negation is a member, so "[]a]" holds ']' and 'a'.
    for (bool first = true; i < mask.size() && (first || mask[i] != ']'); first = false) {
        char low = mask[i];
        if (low == '\\' && i + 1 < mask.size()) {
            low = mask[++i];
        }
        char high = low;
        // A '-' just before the closing ']' makes no range: "[a-]" holds 'a' and '-'.
        if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
            i += 2;
            high = mask[i] == '\\' && i + 1 < mask.size() ? mask[++i] : mask[i];
        }
        // No early exit on a hit: the scan must still reach the ']' to set `end`.
        holds = holds || (low <= c && c <= high);
        ++i;
    }
    if (i >= mask.size()) {
        end = 0;
        return false;
    }
    end = i + 1;
    return holds != negated;
}

namespace {

// One step of the mask at `m` against name[n]: whether it matches, and where the mask goes on.
bool stepMatches(std::string_view mask, std::size_t& m, char c)
{
    if (mask[m] == '?') {
        ++m;
        return true;
    }
    if (mask[m] == '[') {
        std::size_t end = 0;
        const bool holds = BracketClassHolds(mask, m, c, end);
        if (end != 0) {
            m = end;
            return holds;
        }
    }
    if (mask[m] == '\\' && m + 1 < mask.size()) {
        ++m;
    }
    return mask[m++] == c;
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    if (mask == "*.*") {
        return true;
    }
    if (name.starts_with('.') && !mask.starts_with('.') && !mask.starts_with("\\.")) {
        return false;
    }
    // The last '*' met is tried against ever longer parts of the name, as far as the name allows.
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starName = n;
            continue;
        }
        std::size_t next = m;
        if (m < mask.size() && stepMatches(mask, next, name[n])) {
            m = next;
            ++n;
            continue;
        }
        if (starMask == std::string_view::npos) {
            return false;
        }
        // The star takes one more character: for "aab" and "*ab", 'b' fails at name[1], so the
        // mask returns to 1 and the name restarts at 1.
        m = starMask;
        n = ++starName;
    }
    // Stars left over match nothing: "a*" takes "a".
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}
