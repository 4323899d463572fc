#include "engine/PairOfFolders.h"
#include "engine/PathText.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// The key of a chosen folder in the pair's memory: the path of the folder the run opens, so that every
// spelling of it (A/., A/../A, a link to A) finds the same memory; one that cannot be opened goes by its
// absolute path, "." and ".." resolved by name.
std::string keyPath(FileServices& files, const std::string& chosen, const FolderHandle& folder)
{
    const std::string path = folder ? files.pathOf(folder) : std::string();
    return path.empty() ? LexicallyNormal(files.absolutePath(chosen), files.separator()) : path;
}

bool holdsNothingToSee(FileServices& files, const ChosenFolder& chosen)
{
    if (chosen.openFailure) {
        // Not readable: the pass says so.
        return false;
    }
    if (!chosen.folder) {
        return true;
    }
    try {
        ListingProblems problems;
        const std::vector<FolderEntry> entries = files.listFolder(chosen.folder, problems);
        return !problems.firstError &&
               std::all_of(entries.begin(), entries.end(), [](const FolderEntry& entry) { return entry.hidden; });
    } catch (const std::system_error&) {
        // Not readable: the pass says so.
        return false;
    }
}

} // namespace

PairPlaces PlacesOfPair(FileServices& files, const ChosenFolder& A, const ChosenFolder& B)
{
    PairPlaces places;
    for (const char letter : {'A', 'B'}) {
        const ChosenFolder& chosen = letter == 'A' ? A : B;
        std::optional<VolumePlace> volume;
        try {
            volume = chosen.folder ? files.volumePlaceOf(chosen.folder) : std::nullopt;
        } catch (const std::system_error&) {
            // Found by its path alone.
        }
        (letter == 'A' ? places.pathA : places.pathB) = keyPath(files, chosen.path, chosen.folder);
        (letter == 'A' ? places.volumeA : places.volumeB) = std::move(volume);
    }
    return places;
}

PairPlaces PlacesOfPair(FileServices& files, const std::string& A, const std::string& B)
{
    const auto open = [&files](const std::string& path) {
        try {
            return OpenChosenFolder(files, path);
        } catch (const LinkNotFollowed&) {
            // Found by its path alone.
            return ChosenFolder{.path = path};
        }
    };
    return PlacesOfPair(files, open(A), open(B));
}

char EmptiedFolder(FileServices& files, SyncMode mode, const ChosenFolder& A, const ChosenFolder& B,
                   const LastRun& lastRun)
{
    for (const char letter : {'A', 'B'}) {
        if (WritesInto(mode, letter) && lastRun.files(letter) > 0 && holdsNothingToSee(files, letter == 'A' ? A : B)) {
            return letter;
        }
    }
    return 0;
}
