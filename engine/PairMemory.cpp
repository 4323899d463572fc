/*
 * Holds remembered files in a vector sorted by key and finds them by binary search. Files go in
 * through add(), then seal() sorts them, and only then do lookups work. A place is an index into
 * the sorted vector, so one taken before seal() could point at another file.
 */
#include "engine/PairMemory.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

RememberedSide sideOf(std::uint64_t size, std::int64_t seconds)
{
    return size == unknown ? RememberedSide{} : RememberedSide{true, size, seconds};
}

} // namespace

std::uint64_t PathKey(std::string_view relativePath, std::uint64_t keySoFar)
{
    // FNV-1a: fixed by its definition, unlike std::hash.
    std::uint64_t hash = keySoFar;
    for (const char byte : relativePath) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the key depend
        // on whether char is signed.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

void PairMemory::add(std::uint64_t key, const RememberedFile& file)
{
    entries.push_back({key, file.a.known ? file.a.size : unknown, file.b.known ? file.b.size : unknown, file.a.seconds,
                       file.b.seconds});
}

void PairMemory::seal()
{
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
    entries.shrink_to_fit();
}

std::optional<RememberedFile> PairMemory::recall(std::uint64_t key) const
{
    const std::uint32_t place = placeOf(key);
    return place == none ? std::nullopt : std::optional(at(place));
}

std::uint32_t PairMemory::placeOf(std::uint64_t key) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                        [](const Entry& entry, std::uint64_t wanted) { return entry.key < wanted; });
    // lower_bound gives the first key not below the wanted one: among 3, 7 and 9, a search for 8
    // lands on 9, hence the comparison.
    return found == entries.end() || found->key != key ? none : static_cast<std::uint32_t>(found - entries.begin());
}

RememberedFile PairMemory::at(std::uint32_t place) const
{
    // No range check: `place` must be below size(), so a caller rules out `none` first.
    const Entry& found = entries[place];
    return {sideOf(found.sizeA, found.secondsA), sideOf(found.sizeB, found.secondsB)};
}
