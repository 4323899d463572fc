/*
 * Answers three questions about the volume under a folder: the traits of its file system, whether
 * names there ignore case, and the serial and relative path that identify the place. The first two
 * go through process-wide caches guarded by a mutex; the third asks Windows each time. All three
 * start from the volume root of the folder path.
 */
#include "platform/windows/DriveFacts.h"
#include "platform/windows/CaseProbe.h"
#include "platform/windows/VolumeRoot.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct Volume {
    DWORD serial = 0;
    std::wstring fileSystem;
};

std::optional<Volume> VolumeAt(const std::wstring& root)
{
    Volume volume;
    wchar_t fileSystem[MAX_PATH + 1];
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, &volume.serial, nullptr, nullptr, fileSystem, MAX_PATH + 1)) {
        return std::nullopt;
    }
    volume.fileSystem = fileSystem;
    return volume;
}

FileSystemTraits TraitsOfFileSystem(const std::wstring& name)
{
    using NameRule = FileSystemTraits::NameRule;
    if (name == L"FAT" || name == L"FAT32") {
        return {true, NameRule::Fat};
    }
    if (name == L"exFAT") {
        return {true, NameRule::ExFat};
    }
    return {};
}

// Kept by the volume's unique name, where Windows gives one: a drive letter may stand for another drive later.
template <class Fact> class KnownFacts {
public:
    // The lock is not held while `learn` runs, so a slow drive does not block other threads. Two
    // threads may then learn the same fact at once, and emplace keeps the one stored first. An
    // empty volume name bypasses the cache, and a `learn` that finds nothing runs again next time.
    template <class Learn> std::optional<Fact> get(const std::wstring& volume, const std::wstring& key, Learn learn)
    {
        if (!volume.empty()) {
            const std::lock_guard lock(mutex);
            if (const auto found = facts.find({volume, key}); found != facts.end()) {
                return found->second;
            }
        }
        const std::optional<Fact> learnt = learn();
        if (!volume.empty() && learnt) {
            const std::lock_guard lock(mutex);
            facts.emplace(std::pair{volume, key}, *learnt);
        }
        return learnt;
    }

private:
    std::mutex mutex;
    std::map<std::pair<std::wstring, std::wstring>, Fact> facts;
};

KnownFacts<FileSystemTraits>& KnownTraits()
{
    static KnownFacts<FileSystemTraits> known;
    return known;
}

KnownFacts<bool>& KnownCases()
{
    static KnownFacts<bool> known;
    return known;
}

} // namespace

FileSystemTraits TraitsOfVolume(const std::wstring& folderPath)
{
    const std::wstring root = VolumeRootOf(folderPath);
    // The second key is empty because traits hold for the whole volume, while case is kept per
    // folder.
    return KnownTraits()
        .get(UniqueVolumeName(root), {},
             [&root] {
                 const std::optional<Volume> volume = VolumeAt(root);
                 return std::optional(volume ? TraitsOfFileSystem(volume->fileSystem) : FileSystemTraits{});
             })
        .value_or(FileSystemTraits{});
}

std::optional<bool> IgnoresCase(const std::wstring& folderPath, ProbeFile probe)
{
    const std::wstring folder = folderPath.ends_with(L'\\') ? folderPath : folderPath + L'\\';
    return KnownCases().get(UniqueVolumeName(VolumeRootOf(folderPath)), folderPath, [&folder, probe] {
        const std::optional<bool> told = IgnoresCaseOfEntries(folder);
        // `told` is tested for presence, not for its value: a definite false is an answer and
        // needs no probe.
        return told || probe == ProbeFile::NotWritten ? told : ProbeIgnoresCase(folder);
    });
}

std::optional<VolumePlace> VolumePlaceOf(const std::wstring& folderPath)
{
    const std::wstring root = VolumeRootOf(folderPath);
    const std::optional<Volume> volume = VolumeAt(root);
    // The root as Windows spells it may differ in case from the folder's path.
    const bool below =
        folderPath.size() + 1 >= root.size() && _wcsnicmp(folderPath.c_str(), root.c_str(), root.size() - 1) == 0;
    // The comparison above leaves out the root's final separator, so a path that lacks it still
    // counts as the root.
    if (!volume || volume->serial == 0 || !below) {
        return std::nullopt;
    }
    char serial[10];
    // A serial of 0x1A2B3C4D becomes 1A2B-3C4D: nine characters, and the final zero fills the
    // array.
    std::snprintf(serial, sizeof serial, "%04lX-%04lX", volume->serial >> 16, volume->serial & 0xFFFF);
    std::wstring within = folderPath.size() > root.size() ? folderPath.substr(root.size()) : std::wstring();
    while (within.ends_with(L'\\')) {
        within.pop_back();
    }
    for (wchar_t& character : within) {
        if (character == L'\\') {
            character = L'/';
        }
    }
    return VolumePlace{"serial:" + std::string(serial), Utf8(within)};
}
