#include "engine/PairOfFolders.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace {

std::string absolute(FileServices& files, const std::string& path)
{
    std::string made = files.absolutePath(path);
    // A drive's top (C:\) keeps its separator: without it, it names the drive's current folder.
    while (made.size() > 1 && made.back() == files.separator() && made[made.size() - 2] != ':') {
        made.pop_back();
    }
    return made;
}

bool holdsNothingToSee(FileServices& files, const std::string& path)
{
    try {
        const FolderHandle folder = files.openFolder(path);
        if (!folder) {
            return true;
        }
        ListingProblems problems;
        const std::vector<FolderEntry> entries = files.listFolder(folder, problems);
        return !problems.firstError &&
               std::all_of(entries.begin(), entries.end(), [](const FolderEntry& entry) { return entry.hidden; });
    } catch (const std::system_error&) {
        // Not readable: the pass says so.
        return false;
    }
}

} // namespace

PairPlaces PlacesOfPair(FileServices& files, const std::string& A, const std::string& B)
{
    PairPlaces places{absolute(files, A), absolute(files, B)};
    for (const char letter : {'A', 'B'}) {
        try {
            if (const FolderHandle folder = files.openFolder(letter == 'A' ? A : B)) {
                (letter == 'A' ? places.volumeA : places.volumeB) = files.volumePlaceOf(folder);
            }
        } catch (const std::system_error&) {
            // Found by its path alone.
        }
    }
    return places;
}

char EmptiedFolder(FileServices& files, SyncMode mode, const std::string& A, const std::string& B,
                   const LastRun& lastRun)
{
    for (const char letter : {'A', 'B'}) {
        if (WritesInto(mode, letter) && lastRun.files(letter) > 0 && holdsNothingToSee(files, letter == 'A' ? A : B)) {
            return letter;
        }
    }
    return 0;
}
