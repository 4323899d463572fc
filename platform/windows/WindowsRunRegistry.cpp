#include "platform/windows/WindowsRunRegistry.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"
#include "platform/windows/WindowsFolder.h"

#include <windows.h>

#include <random>

namespace {

constexpr const wchar_t* namePrefix = L"dossaro-run-";
// A registration is written under this name first: readers never see one half-written or not yet locked.
constexpr wchar_t draftMark = L'.';
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Room for a path and a chain of folders deeper than paths go; anything larger is not read.
constexpr DWORD largestEntry = 256 * 1024;
// The locked byte lies past any content, so that reading a live registration never meets the lock.
constexpr DWORD lockOffsetHigh = 1;

std::wstring registryFolder()
{
    wchar_t data[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH);
    std::wstring base;
    if (length > 0 && length < MAX_PATH) {
        base = data;
    } else {
        wchar_t temporary[MAX_PATH + 1] = {};
        base = std::wstring(temporary, GetTempPathW(MAX_PATH + 1, temporary));
    }
    if (base.empty()) {
        return {};
    }
    const std::wstring dossaro = LongPath(Utf8(base) + "\\Dossaro");
    CreateDirectoryW(dossaro.c_str(), nullptr);
    const std::wstring runs = dossaro + L"\\runs";
    CreateDirectoryW(runs.c_str(), nullptr);
    return (GetFileAttributesW(runs.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 ? runs : std::wstring();
}

std::wstring randomPart()
{
    std::random_device device;
    wchar_t text[17];
    swprintf(text, 17, L"%08x%08x", device(), device());
    return text;
}

bool lockAt(HANDLE file, DWORD flags)
{
    OVERLAPPED place{};
    place.OffsetHigh = lockOffsetHigh;
    return LockFileEx(file, flags, 0, 1, 0, &place);
}

FileId idOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION status{};
    if (!GetFileInformationByHandle(handle, &status)) {
        return {};
    }
    return {{status.dwVolumeSerialNumber}, (std::uint64_t{status.nFileIndexHigh} << 32) | status.nFileIndexLow};
}

} // namespace

WindowsRunRegistry::Registration::Registration(FileHandle file)
    : file(std::move(file))
{
}

WindowsRunRegistry::WindowsRunRegistry()
    : path(registryFolder())
    , ownPrefix(namePrefix + std::to_wstring(GetCurrentProcessId()) + L"-" + randomPart() + L"-")
{
}

std::optional<WindowsRunRegistry::Registration> WindowsRunRegistry::enter(void* folder, bool writes)
{
    if (path.empty()) {
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), "Dossaro\\runs");
    }
    const RunEntry entry = entryOf(folder, writes);
    // Registered before the others are read: of two runs that start at once, at least one sees the other.
    Registration registration = publish(entry);
    if (meetsAnotherRun(entry)) {
        return std::nullopt;
    }
    return registration;
}

// The chain goes from the folder's final path, links and junctions resolved, up to its volume's root.
RunEntry WindowsRunRegistry::entryOf(void* folder, bool writes)
{
    const std::wstring final = FinalPathOf(folder);
    if (final.empty()) {
        ThrowLastError("GetFinalPathNameByHandle");
    }
    RunEntry entry{writes, Utf8(final), GetCurrentProcessId(), 0, {idOf(folder)}};
    for (std::size_t end = final.rfind(L'\\'); end != std::wstring::npos && end > 4;
         end = final.rfind(L'\\', end - 1)) {
        std::wstring above = final.substr(0, end);
        if (above.ends_with(L':')) {
            above += L'\\';
        }
        const FileHandle parent(CreateFileW(above.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!parent.isOpen()) {
            break;
        }
        const FileId id = idOf(parent.get());
        if (id != entry.chain.back()) {
            entry.chain.push_back(id);
        }
    }
    return entry;
}

// Removed by the system when the run ends, however it ends; the lock tells the living from one whose file
// something else keeps open.
WindowsRunRegistry::Registration WindowsRunRegistry::publish(const RunEntry& entry)
{
    const std::wstring name = ownPrefix + std::to_wstring(++entered);
    const std::wstring draft = path + L"\\" + draftMark + name;
    FileHandle file(CreateFileW(draft.c_str(), GENERIC_WRITE | DELETE, shareAll, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file.isOpen()) {
        ThrowLastError(Utf8(draft));
    }
    const std::string written = entry.text();
    DWORD count = 0;
    // The draft goes with its handle whatever fails.
    if (!lockAt(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY) ||
        !WriteFile(file.get(), written.data(), static_cast<DWORD>(written.size()), &count, nullptr)) {
        ThrowLastError(Utf8(draft));
    }
    if (count != written.size()) {
        ThrowWin32Error(ERROR_DISK_FULL, Utf8(draft));
    }
    if (!MoveFileExW(draft.c_str(), (path + L"\\" + name).c_str(), 0)) {
        ThrowLastError(Utf8(draft));
    }
    return Registration(std::move(file));
}

// Only files of the registrations' names are opened; folders and links there are passed over.
bool WindowsRunRegistry::meetsAnotherRun(const RunEntry& entry) const
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((path + L"\\" + namePrefix + L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        ThrowLastError(Utf8(path)); // this run's own registration is there at least
    }
    bool met = false;
    do {
        const std::wstring name = found.cFileName;
        if (!name.starts_with(ownPrefix) &&
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
            const std::optional<RunEntry> other = liveEntry(name);
            met = other && entry.meets(*other);
        }
    } while (!met && FindNextFileW(search, &found));
    FindClose(search);
    return met;
}

std::optional<RunEntry> WindowsRunRegistry::liveEntry(const std::wstring& name) const
{
    const FileHandle file(CreateFileW((path + L"\\" + name).c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    if (lockAt(file.get(), LOCKFILE_FAIL_IMMEDIATELY)) {
        return std::nullopt; // a dead run's, on its way out
    }
    std::string content(largestEntry, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), content.data(), largestEntry, &got, nullptr)) {
        return std::nullopt;
    }
    content.resize(got);
    return RunEntry::FromText(content);
}
