#include "state/PairFiles.h"
#include "state/PairFileFormat.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>

namespace {

constexpr std::string_view extension = ".sqlite";
constexpr std::string_view previousExtension = ".previous.sqlite";

std::string NameOf(const PairPlaces& places)
{
    // PathKey's hash is fixed by its definition: the same name on every run and build.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(PathKey(places.pathA + '\0' + places.pathB)));
    return name;
}

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

bool SameVolume(const std::optional<VolumePlace>& stored, const std::optional<VolumePlace>& now)
{
    return stored && now && !now->volume.empty() && *stored == *now;
}

bool IsCurrentName(std::string_view name)
{
    return name.size() > extension.size() && name.ends_with(extension) && !name.ends_with(previousExtension);
}

// Writes `path` (a file, or a folder's names) through to its disk.
void Sync(const std::string& path, int flags)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (descriptor < 0 || fsync(descriptor) != 0) {
        const int error = errno;
        if (descriptor >= 0) {
            close(descriptor);
        }
        throw std::system_error(error, std::generic_category(), path);
    }
    close(descriptor);
}

std::string FolderOf(const std::string& file)
{
    return file.substr(0, file.rfind('/'));
}

std::string Timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

PairFiles::PairFiles(const std::string& folder, const PairPlaces& places)
    : PairFiles(folder + "/" + NameOf(places) + std::string(extension))
{
}

PairFiles::PairFiles(std::string current)
    : current(std::move(current))
    , previous(this->current.substr(0, this->current.size() - extension.size()) + std::string(previousExtension))
    , next(this->current + ".new")
{
}

bool FileExists(const std::string& file)
{
    struct stat status {};
    return lstat(file.c_str(), &status) == 0;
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
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) {
        return {};
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (!IsCurrentName(entry->d_name)) {
            continue;
        }
        const std::string file = folder + "/" + entry->d_name;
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
    for (int attempt = 2; FileExists(aside); ++attempt) {
        aside = base + "-" + std::to_string(attempt);
    }
    return std::rename(file.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

void MakeStoreFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            ThrowErrno(level);
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

void PutInPlace(const PairFiles& files, const std::string& replaced)
{
    const std::string& kept = replaced.empty() ? files.current : replaced;
    if (FileExists(kept)) {
        // A second name for the current memory first, so that one is in place at every moment.
        if (unlink(files.previous.c_str()) != 0 && errno != ENOENT) {
            ThrowErrno(files.previous);
        }
        if (link(kept.c_str(), files.previous.c_str()) != 0 && std::rename(kept.c_str(), files.previous.c_str()) != 0) {
            ThrowErrno(files.previous);
        }
    }
    if (std::rename(files.next.c_str(), files.current.c_str()) != 0) {
        ThrowErrno(files.current);
    }
    if (!replaced.empty()) {
        const PairFiles old(replaced);
        unlink(old.current.c_str());
        unlink(old.previous.c_str());
    }
    Sync(FolderOf(files.current), O_DIRECTORY);
}

void SyncFile(const std::string& file)
{
    Sync(file, 0);
}

void RemovePairFiles(const PairFiles& files)
{
    for (const std::string* file : {&files.current, &files.previous, &files.next}) {
        if (unlink(file->c_str()) != 0 && errno != ENOENT) {
            ThrowErrno(*file);
        }
    }
}
