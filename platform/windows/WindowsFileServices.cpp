#include "platform/windows/WindowsFileServices.h"
#include "engine/TimeComparison.h"
#include "platform/StagingName.h"
#include "platform/windows/DriveFacts.h"
#include "platform/windows/TrustedOpen.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"
#include "platform/windows/WindowsFolder.h"
#include "platform/windows/WindowsListing.h"
#include "platform/windows/WindowsStaging.h"

#include <windows.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD folderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr std::size_t chunkSize = std::size_t{1} << 20;

const WindowsFolder& folderOf(const FolderHandle& folder)
{
    return *WindowsFolderOf(folder);
}

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

[[noreturn]] void throwErrc(std::errc error, const std::string& what)
{
    throw std::system_error(std::make_error_code(error), what);
}

// Windows says only that a path is not found where one of the folders on its way is a file: the deepest
// part that stands tells which.
bool passesThroughAFile(const std::wstring& path)
{
    for (std::size_t end = path.rfind(L'\\'); end != std::wstring::npos && end > 4; end = path.rfind(L'\\', end - 1)) {
        const DWORD attributes = GetFileAttributesW(path.substr(0, end).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        }
    }
    return false;
}

// A folder by its \\?\ path; nullptr where nothing stands. `share` decides whether it may be removed meanwhile.
FolderHandle openFolderAt(const std::wstring& path, DWORD share, const std::wstring& top, const std::string& what,
                          bool trusted)
{
    FileHandle handle = trusted ? OpenTrusted(path, folderAccess, share)
                                : FileHandle(CreateFileW(path.c_str(), folderAccess, share, nullptr, OPEN_EXISTING,
                                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.isOpen()) {
        const DWORD error = GetLastError();
        if (isMissing(error)) {
            if (passesThroughAFile(path)) {
                throwErrc(std::errc::not_a_directory, what);
            }
            return nullptr;
        }
        ThrowLastError(what);
    }
    return FolderOfHandle(path, std::move(handle), top.empty() ? path : top, what);
}

// A source swapped for a folder since the scan is refused as one.
FileHandle openSource(const FolderHandle& folder, const std::string& name, FileInfo& status)
{
    if (!folder) {
        throwErrc(std::errc::no_such_file_or_directory, name);
    }
    FileHandle source = OpenTrusted(folderOf(folder).below(name), GENERIC_READ, shareAll, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!source.isOpen()) {
        ThrowLastError(name);
    }
    status = InfoOfHandle(source.get(), name);
    if (status.kind != FileInfo::Kind::RegularFile) {
        throwErrc(status.kind == FileInfo::Kind::Folder ? std::errc::is_a_directory : std::errc::invalid_argument,
                  name);
    }
    return source;
}

// The name itself, never what a link there leads to.
std::optional<FileId> idAt(const std::wstring& path)
{
    const FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    return InfoOfHandle(file.get(), "").id;
}

std::size_t readChunk(HANDLE file, std::vector<char>& buffer, const std::string& what)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data() + filled, static_cast<DWORD>(buffer.size() - filled), &got, nullptr)) {
            ThrowLastError(what);
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    return filled;
}

void copyContent(HANDLE from, HANDLE to, const std::string& what)
{
    std::vector<char> buffer(chunkSize);
    for (;;) {
        const std::size_t got = readChunk(from, buffer, what);
        DWORD written = 0;
        if (got > 0 && (!WriteFile(to, buffer.data(), static_cast<DWORD>(got), &written, nullptr) || written != got)) {
            ThrowLastError(what);
        }
        if (got < buffer.size()) {
            return;
        }
    }
}

bool rewind(HANDLE file)
{
    return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0;
}

void setLastWrite(HANDLE file, const FileTime& time, const std::string& what)
{
    const auto ticks = static_cast<std::uint64_t>(TicksOf(time));
    const FILETIME lastWrite{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    if (!SetFileTime(file, nullptr, nullptr, &lastWrite)) {
        ThrowLastError(what);
    }
}

void setAttributes(HANDLE file, DWORD attributes, const std::string& what)
{
    FILE_BASIC_INFO basic{}; // times left at zero stay as they are
    basic.FileAttributes = attributes;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
        ThrowLastError(what);
    }
}

// Just before a staged copy is published: the name in the staging folder must still stand for the file this
// run wrote.
void ensureStillStaged(const StagedCopy& copy)
{
    const std::optional<FileId> id = idAt(folderOf(copy.staging).below(copy.temporaryName));
    if (!id) {
        ThrowLastError(copy.temporaryName);
    }
    if (id != copy.id) {
        throw CopyRefused(CopyRefused::Reason::StagedCopyReplaced);
    }
}

// The folder itself cannot be locked on Windows: the registration's lock stands for it.
class WindowsFolderHold : public FolderHold {
public:
    WindowsFolderHold(FolderHandle folder, WindowsRunRegistry::Registration registration)
        : folder(std::move(folder))
        , registration(std::move(registration))
    {
    }

private:
    FolderHandle folder;
    WindowsRunRegistry::Registration registration;
};

std::uint64_t randomNumber()
{
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
}

// The root of a \\?\ path: the drive ("\\?\C:\") or the share ("\\?\UNC\server\share\").
std::size_t rootLength(const std::wstring& path)
{
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        const std::size_t server = path.find(L'\\', 8);
        const std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    return std::min<std::size_t>(7, path.size());
}

} // namespace

WindowsFileServices::WindowsFileServices(bool keepReplacedVersions)
    : keepReplacedVersions(keepReplacedVersions)
    , versions(keepReplacedVersions)
    , runPart(randomNumber())
{
}

std::string WindowsFileServices::absolutePath(const std::string& path)
{
    return ShortForm(LongPath(path));
}

// Links on the way are followed: the user chose the path as it stands.
FolderHandle WindowsFileServices::openFolder(const std::string& path)
{
    return openFolderAt(LongPath(path), FILE_SHARE_READ | FILE_SHARE_WRITE, {}, path, false);
}

// Through the open handle: the folder's own path, with the case of its names on the drive.
std::string WindowsFileServices::pathOf(const FolderHandle& folder)
{
    const std::wstring final = folder ? FinalPathOf(folderOf(folder).handle()) : std::wstring();
    return final.empty() ? std::string() : ShortForm(final);
}

// Windows gives a new folder the permissions its parent passes on: `like` has nothing to add.
FolderHandle WindowsFileServices::createFolderPath(const std::string& path, const FolderHandle& /*like*/)
{
    const std::wstring full = LongPath(path);
    for (std::size_t end = full.find(L'\\', rootLength(full)); end != std::wstring::npos;
         end = full.find(L'\\', end + 1)) {
        CreateDirectoryW(full.substr(0, end).c_str(), nullptr);
    }
    if (!CreateDirectoryW(full.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ThrowLastError(path);
    }
    FolderHandle folder = openFolder(path);
    if (!folder) {
        throwErrc(std::errc::no_such_file_or_directory, path);
    }
    return folder;
}

FolderHandle WindowsFileServices::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    if (!parent) {
        return nullptr;
    }
    const WindowsFolder& folder = folderOf(parent);
    return openFolderAt(folder.below(name), shareAll, folder.top(), name, true);
}

FolderHandle WindowsFileServices::createSubfolder(const FolderHandle& parent, const std::string& name,
                                                  const FolderHandle& /*like*/)
{
    const std::wstring path = folderOf(parent).below(name);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ThrowLastError(name);
    }
    // Something else may stand there: only a folder will do.
    try {
        FolderHandle folder = openSubfolder(parent, name);
        if (!folder) {
            throwErrc(std::errc::no_such_file_or_directory, name);
        }
        return folder;
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::not_a_directory) {
            throwErrc(std::errc::file_exists, name);
        }
        throw;
    }
}

// RemoveDirectoryW would take a junction away whatever its target holds: only a real folder is removed.
void WindowsFileServices::removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept
{
    if (!parent) {
        return;
    }
    const std::wstring path = folderOf(parent).below(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        RemoveDirectoryW(path.c_str());
    }
}

FileInfo WindowsFileServices::lookUp(const FolderHandle& folder, const std::string& name)
{
    if (!folder) {
        return {};
    }
    const std::wstring path = folderOf(folder).below(name);
    const FileHandle file = OpenTrusted(path, FILE_READ_ATTRIBUTES, shareAll);
    if (!file.isOpen()) {
        if (isMissing(GetLastError())) {
            // A link that leads nowhere still stands.
            return idAt(path) ? FileInfo{FileInfo::Kind::Other} : FileInfo{};
        }
        ThrowLastError(name);
    }
    return InfoOfHandle(file.get(), name);
}

std::vector<FolderEntry> WindowsFileServices::listFolder(const FolderHandle& folder, ListingProblems& problems)
{
    return folder ? ListFolder(folderOf(folder), problems) : std::vector<FolderEntry>{};
}

// A share that reports no size gives a total of 0, and 0 free with it.
FreeSpace WindowsFileServices::freeSpace(const FolderHandle& folder)
{
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    if (!folder || !GetDiskFreeSpaceExW(folderOf(folder).path().c_str(), &available, &total, nullptr)) {
        return {.driveGone = true};
    }
    if (total.QuadPart == 0) {
        return {};
    }
    return {.bytes = available.QuadPart};
}

FileSystemTraits WindowsFileServices::traitsOf(const FolderHandle& folder)
{
    return folder ? TraitsOfVolume(folderOf(folder).path()) : FileSystemTraits{};
}

std::optional<bool> WindowsFileServices::ignoresCase(const FolderHandle& folder, ProbeFile probe)
{
    return folder ? IgnoresCase(folderOf(folder).path(), probe) : std::nullopt;
}

bool WindowsFileServices::sameContents(const FolderHandle& folderA, const std::string& nameA,
                                       const FolderHandle& folderB, const std::string& nameB)
{
    FileInfo statusA;
    FileInfo statusB;
    const FileHandle a = openSource(folderA, nameA, statusA);
    const FileHandle b = openSource(folderB, nameB, statusB);
    if (statusA.size != statusB.size) {
        return false;
    }
    std::vector<char> first(chunkSize);
    std::vector<char> second(chunkSize);
    for (;;) {
        const std::size_t firstRead = readChunk(a.get(), first, nameA);
        const std::size_t secondRead = readChunk(b.get(), second, nameB);
        if (firstRead != secondRead || std::memcmp(first.data(), second.data(), firstRead) != 0) {
            return false;
        }
        if (firstRead < chunkSize) {
            return true;
        }
    }
}

std::optional<VolumePlace> WindowsFileServices::volumePlaceOf(const FolderHandle& folder)
{
    return folder ? VolumePlaceOf(folderOf(folder).path()) : std::nullopt;
}

std::unique_ptr<FolderHold> WindowsFileServices::holdFolder(const FolderHandle& folder, bool exclusive)
{
    std::optional<WindowsRunRegistry::Registration> registration = runs.enter(folderOf(folder).handle(), exclusive);
    if (!registration) {
        return nullptr;
    }
    return std::make_unique<WindowsFolderHold>(folder, std::move(*registration));
}

void WindowsFileServices::clearStaging(const FolderHandle& top)
{
    WindowsStaging::removeLeftovers(folderOf(top));
}

FolderHandle WindowsFileServices::openStaging(const FolderHandle& top)
{
    return WindowsStaging::open(folderOf(top));
}

void WindowsFileServices::removeStaging(const FolderHandle& /*top*/, const FolderHandle& staging) noexcept
{
    if (staging) {
        WindowsStaging::remove(folderOf(staging));
    }
}

// Shared for reading and removal only: the copy is kept open until it is flushed, and may be published
// meanwhile. Names the temporary only once it exists, so that a failure never removes what it did not create.
FileHandle WindowsFileServices::createTemporary(StagedCopy& copy)
{
    constexpr int attempts = 100;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = StagingName::make(
            StagingName::thisHost(), static_cast<pid_t>(GetCurrentProcessId()), runPart, ++temporaries);
        FileHandle file(CreateFileW(folderOf(copy.staging).below(candidate).c_str(),
                                    GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file.isOpen() && GetLastError() == ERROR_FILE_EXISTS && attempt < attempts) {
            continue;
        }
        if (!file.isOpen()) {
            ThrowLastError(candidate);
        }
        copy.temporaryName = candidate;
        return file;
    }
}

// Content, then the time and the read-only attribute, through the open file. A source that changes while it
// is copied is copied once more; twice, and the copy is refused.
void WindowsFileServices::writeStagedCopy(void* source, FileInfo& status, StagedCopy& copy)
{
    FileHandle staged = createTemporary(copy);
    for (int attempt = 1;; ++attempt) {
        copyContent(source, staged.get(), copy.temporaryName);
        unsigned long attributes = 0;
        const FileInfo after = InfoOfHandle(source, copy.temporaryName, &attributes);
        if (after.size == status.size && after.lastWrite == status.lastWrite) {
            break;
        }
        if (attempt == 2) {
            throw CopyRefused(CopyRefused::Reason::SourceChanged);
        }
        status = after;
        if (!rewind(staged.get()) || !SetEndOfFile(staged.get()) || !rewind(source)) {
            ThrowLastError(copy.temporaryName);
        }
    }
    setLastWrite(staged.get(), status.lastWrite, copy.temporaryName);
    // Read back: a copy that does not carry its source's time would be copied again at every run.
    const FileInfo written = InfoOfHandle(staged.get(), copy.temporaryName);
    if (IsStrictlyEarlier(written.lastWrite, status.lastWrite) ||
        IsStrictlyEarlier(status.lastWrite, written.lastWrite)) {
        throw CopyRefused(CopyRefused::Reason::LastWriteNotKept);
    }
    copy.id = written.id;
    unsigned long sourceAttributes = 0;
    InfoOfHandle(source, copy.temporaryName, &sourceAttributes);
    if ((sourceAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        setAttributes(staged.get(), FILE_ATTRIBUTE_READONLY, copy.temporaryName);
    }
    folderOf(copy.staging).keepUnflushed(Utf16(copy.temporaryName), std::move(staged));
}

StagedCopy WindowsFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                          const FolderHandle& staging)
{
    FileInfo status;
    const FileHandle source = openSource(sourceFolder, name, status);
    StagedCopy copy{staging, {}, 0, {}};
    try {
        writeStagedCopy(source.get(), status, copy);
    } catch (...) {
        discard(copy);
        throw;
    }
    copy.size = status.size;
    copy.sourceLastWrite = status.lastWrite;
    return copy;
}

// Each copy staged since the last flush, through the handle it was written with.
void WindowsFileServices::flush(const FolderHandle& staging)
{
    DWORD firstError = ERROR_SUCCESS;
    for (auto& [name, file] : folderOf(staging).takeAllUnflushed()) {
        if (!FlushFileBuffers(file.get()) && firstError == ERROR_SUCCESS) {
            firstError = GetLastError();
        }
        if (!file.close() && firstError == ERROR_SUCCESS) {
            firstError = GetLastError();
        }
    }
    if (firstError != ERROR_SUCCESS) {
        SetLastError(firstError);
        ThrowLastError("FlushFileBuffers");
    }
}

void WindowsFileServices::publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                  const std::optional<FileInfo>& replaced, const std::string& /*absolutePath*/)
{
    if (replaced) {
        publishOver(copy, folder, name, *replaced);
    } else {
        publishNew(copy, folder, name);
    }
}

// Only where nothing stands: a file that appeared meanwhile under that name is someone's.
void WindowsFileServices::publishNew(const StagedCopy& copy, const FolderHandle& folder, const std::string& name)
{
    ensureStillStaged(copy);
    const std::wstring from = folderOf(copy.staging).below(copy.temporaryName);
    if (MoveFileExW(from.c_str(), folderOf(folder).below(name).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return;
    }
    if (const DWORD error = GetLastError(); error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        throw CopyRefused(CopyRefused::Reason::TargetChanged);
    }
    ThrowLastError(name);
}

// Only over the very version that was compared, kept first. Once it is kept its name is free, and a file that
// appears there meanwhile is someone's: the copy then goes in only where nothing stands.
void WindowsFileServices::publishOver(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                      const FileInfo& replaced)
{
    if (!lookUp(folder, name).isSameVersion(replaced)) {
        throw CopyRefused(CopyRefused::Reason::TargetChanged);
    }
    ensureStillStaged(copy);
    const WindowsFolder& target = folderOf(folder);
    const std::wstring to = target.below(name);
    if (keepReplacedVersions) {
        try {
            versions.keep(to, target.top());
        } catch (const std::system_error& error) {
            throw CopyRefused(CopyRefused::Reason::VersionNotKept, error.code().message());
        }
        publishNew(copy, folder, name);
        return;
    }
    // A read-only target refuses to be replaced; it gets its attribute back if it stays.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        SetFileAttributesW(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    const std::wstring from = folderOf(copy.staging).below(copy.temporaryName);
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (readOnly) {
            SetFileAttributesW(to.c_str(), attributes);
        }
        SetLastError(error);
        ThrowLastError(name);
    }
}

// Only the file this run wrote: what replaced it is another's.
void WindowsFileServices::discard(const StagedCopy& copy) noexcept
{
    if (!copy.staging || copy.temporaryName.empty()) {
        return;
    }
    const WindowsFolder& staging = folderOf(copy.staging);
    staging.takeUnflushed(Utf16(copy.temporaryName));
    const std::wstring path = staging.below(copy.temporaryName);
    // A copy that failed before it was complete has no identity yet; its name is this run's alone.
    if (!copy.id || idAt(path) == copy.id) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

std::string WindowsFileServices::versionsFolderBelow(const FolderHandle& top)
{
    return top ? versions.versionsFolderBelow(folderOf(top).path()) : std::string();
}
