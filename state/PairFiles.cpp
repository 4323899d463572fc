/*
 * Names, finds and swaps the files that hold the memory of a pair. The name comes from a hash of
 * both paths, so a pair whose drive is mounted elsewhere is looked for under another name;
 * FindPairElsewhere then opens the memories in the folder and compares their volumes. PutInPlace
 * brings in the finished file first and clears away the old name after that.
 */
#include "state/PairFiles.h"
#include "platform/PrivateFiles.h"
#include "state/PairFileFormat.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <system_error>

namespace {

constexpr std::string_view extension = ".sqlite";
constexpr std::string_view previousExtension = ".previous.sqlite";

std::string NameOf(const PairPlaces& places)
{
    // PathKey's hash is fixed by its definition: the same name on every run and build.
    char name[17];
    // The NUL keeps the two paths apart: without it "ab" with "c" and "a" with "bc" would hash
    // alike. Sixteen padded hex digits and the terminator fill the 17 characters exactly.
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(PathKey(places.pathA + '\0' + places.pathB)));
    return name;
}

// An absent volume or one with an empty name proves nothing, so two of them do not match.
bool SameVolume(const std::optional<VolumePlace>& stored, const std::optional<VolumePlace>& now)
{
    return stored && now && !now->volume.empty() && *stored == *now;
}

// A previous generation also ends in .sqlite and has to be ruled out by its longer ending; names
// in .sqlite.new or .sqlite.damaged-... do not end in .sqlite at all.
bool IsCurrentName(std::string_view name)
{
    return name.size() > extension.size() && name.ends_with(extension) && !name.ends_with(previousExtension);
}

std::string Timestamp()
{
    const std::tm local = LocalTimeOf(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

PairFiles::PairFiles(const std::string& folder, const PairPlaces& places)
    : PairFiles(PrivatePath(folder, NameOf(places) + std::string(extension)))
{
}

// Expects `current` to end in .sqlite, as that length is cut off without a test. The initializers
// read this->current because the parameter has been moved from, and rely on it being the first
// member declared.
PairFiles::PairFiles(std::string current)
    : current(std::move(current))
    , previous(this->current.substr(0, this->current.size() - extension.size()) + std::string(previousExtension))
    , next(this->current + ".new")
    , rules(this->current.substr(0, this->current.size() - extension.size()) + ".rules")
{
}

bool SamePairElsewhere(const PairPlaces& stored, const PairPlaces& places)
{
    const bool volumeA = SameVolume(stored.volumeA, places.volumeA);
    const bool volumeB = SameVolume(stored.volumeB, places.volumeB);
    return (volumeA && volumeB) || (volumeA && stored.pathB == places.pathB) ||
           (volumeB && stored.pathA == places.pathA);
}

std::string FindPairElsewhere(const std::string& folder, const PairPlaces& places)
{
    for (const std::string& name : PrivateFileNames(folder)) {
        if (!IsCurrentName(name)) {
            continue;
        }
        const std::string file = PrivatePath(folder, name);
        try {
            SqliteConnection connection(file, SQLITE_OPEN_READONLY);
            if (SamePairElsewhere(ReadPairSummary(connection).places, places)) {
                return file;
            }
        } catch (const std::runtime_error&) {
            // Not one we can read: not one we can take over either.
        }
    }
    return {};
}

std::string SetAside(const std::string& file)
{
    const std::string base = file + ".damaged-" + Timestamp();
    std::string aside = base;
    // A second file set aside within the same second gets the ending -2, the next one -3.
    for (int attempt = 2; PrivateFileExists(aside); ++attempt) {
        aside = base + "-" + std::to_string(attempt);
    }
    return RenamePrivateFile(file, aside) ? aside : std::string();
}

void PutInPlace(const PairFiles& files, const std::string& replaced)
{
    ReplaceKeepingPrevious(files.next, files.current, replaced.empty() ? files.current : replaced, files.previous);
    if (!replaced.empty()) {
        const PairFiles old(replaced);
        // The try is inside the loop, so a failure on the first file does not keep the second from
        // being removed.
        for (const std::string* file : {&old.current, &old.previous}) {
            try {
                RemovePrivateFile(*file);
            } catch (const std::system_error&) {
                // The memory is in place under its new name, which is looked up first.
            }
        }
    }
}

void RemovePairFiles(const PairFiles& files)
{
    for (const std::string* file : {&files.current, &files.previous, &files.next}) {
        RemovePrivateFile(*file);
    }
}
