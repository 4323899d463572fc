/*
 * Follows a relative path one name at a time, looking each up in its folder's listing and asking
 * the rules about the path so far. The walk ends at the last name, at a missing one, at an entry
 * left out or at one that is no folder.
 */
#include "engine/PathVerdict.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

std::optional<FolderEntry> EntryNamed(FileServices& files, const FolderHandle& folder, std::string_view name)
{
    ListingProblems problems;
    std::vector<FolderEntry> entries = files.listFolder(folder, problems);
    const auto found =
        std::find_if(entries.begin(), entries.end(), [name](const FolderEntry& entry) { return entry.name == name; });
    return found == entries.end() ? std::nullopt : std::optional(std::move(*found));
}

} // namespace

PathVerdict VerdictOfPath(FileServices& files, const FolderHandle& top, std::string_view relative,
                          const ExclusionRules& rules, bool ignoreCase)
{
    PathVerdict result;
    FolderHandle folder = top;
    for (std::size_t start = 0; folder;) {
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        const std::optional<FolderEntry> entry = EntryNamed(files, folder, relative.substr(start, slash - start));
        if (!entry) {
            return result;
        }
        // The rules get the path from the top, not the bare name: first "a", then "a/b".
        result.decidedAt = std::string(relative.substr(0, slash));
        result.isFolder = entry->info.kind == FileInfo::Kind::Folder;
        result.verdict = rules.verdictFor(result.decidedAt, result.isFolder, entry->hidden, ignoreCase);
        if (entry->hidden && result.isFolder && !result.verdict.leftOut) {
            result.hiddenTakenBack = result.verdict.rule;
        }
        // For "a/b/c.txt" with a/b left out, the walk stops with `decidedAt` "a/b" and `found`
        // true. Where a/b is a file that is not left out, `found` is false, as nothing can lie
        // below it.
        if (slash == relative.size() || result.verdict.leftOut || !result.isFolder) {
            result.found = slash == relative.size() || result.verdict.leftOut;
            return result;
        }
        folder = files.openSubfolder(folder, entry->name);
        start = slash + 1;
    }
    return result;
}
