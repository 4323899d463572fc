#include "engine/DryRunFileServices.h"
#include "engine/PathText.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

// A folder a real run would have made: empty, on the file system of the folder it was made in, at the
// absolute path it was asked for (none for a staging folder, which the real services place), and below the
// real folder kept to tell what that file system is like (none where no folder of its path exists).
class ImaginedFolder final : public Folder {
public:
    ImaginedFolder(FileSystemId fileSystem, std::string path, FolderHandle realAbove)
        : Folder({fileSystem, 0})
        , path(std::move(path))
        , realAbove(std::move(realAbove))
    {
    }

    const std::string path;
    const FolderHandle realAbove;
};

const ImaginedFolder* imagined(const FolderHandle& folder)
{
    return dynamic_cast<const ImaginedFolder*>(folder.get());
}

bool isImagined(const FolderHandle& folder)
{
    return imagined(folder) != nullptr;
}

// Made in `parent`, real or imagined, at `path`.
FolderHandle imaginedFolderIn(const FolderHandle& parent, std::string path)
{
    const FolderHandle& realAbove = isImagined(parent) ? imagined(parent)->realAbove : parent;
    return std::make_shared<const ImaginedFolder>(parent->id.fileSystem, std::move(path), realAbove);
}

// What mkdir answers where something other than a folder stands.
[[noreturn]] void throwExists(const std::string& what)
{
    throw std::system_error(EEXIST, std::generic_category(), what);
}

} // namespace

DryRunFileServices::DryRunFileServices(std::unique_ptr<FileServices> real)
    : real(std::move(real))
{
}

std::string DryRunFileServices::absolutePath(const std::string& path)
{
    return real->absolutePath(path);
}

FolderHandle DryRunFileServices::openFolder(const std::string& path)
{
    return real->openFolder(path);
}

std::string DryRunFileServices::pathOf(const FolderHandle& folder)
{
    const ImaginedFolder* made = imagined(folder);
    return made ? made->path : real->pathOf(folder);
}

FolderHandle DryRunFileServices::createFolderPath(const std::string& path, const FolderHandle&)
{
    if (FolderHandle existing = real->openFolder(path)) {
        return existing;
    }
    return std::make_shared<const ImaginedFolder>(FileSystemId{},
                                                  LexicallyNormal(real->absolutePath(path), separator()), nullptr);
}

FolderHandle DryRunFileServices::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    return isImagined(parent) ? nullptr : real->openSubfolder(parent, name);
}

FolderHandle DryRunFileServices::createSubfolder(const FolderHandle& parent, const std::string& name,
                                                 const FolderHandle&)
{
    const auto imagine = [&] {
        const std::string above = pathOf(parent);
        return imaginedFolderIn(parent, above.empty() ? above : WithTrailingSeparator(above, separator()) + name);
    };
    if (isImagined(parent)) {
        return imagine();
    }
    // A real run would meet there what this meets: another user's link, a folder it may not enter.
    try {
        if (FolderHandle existing = real->openSubfolder(parent, name)) {
            return existing;
        }
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::not_a_directory) {
            throwExists(name);
        }
        throw;
    }
    if (real->lookUp(parent, name).kind != FileInfo::Kind::Absent) {
        throwExists(name); // a dangling link
    }
    return imagine();
}

void DryRunFileServices::removeEmptyFolder(const FolderHandle&, const std::string&) noexcept
{
}

FileInfo DryRunFileServices::lookUp(const FolderHandle& folder, const std::string& name)
{
    return isImagined(folder) ? FileInfo{} : real->lookUp(folder, name);
}

std::vector<FolderEntry> DryRunFileServices::listFolder(const FolderHandle& folder, ListingProblems& problems)
{
    return isImagined(folder) ? std::vector<FolderEntry>{} : real->listFolder(folder, problems);
}

// A folder still to be made tells nothing of its drive, which answers all the same.
FreeSpace DryRunFileServices::freeSpace(const FolderHandle& folder)
{
    return isImagined(folder) ? FreeSpace{} : real->freeSpace(folder);
}

// It only reads, but what it reads must not be half-written by another run: it is held as read, so that
// it is refused beside a run writing into or around either folder, yet stands in the way of no run that
// only reads them. Where the hold cannot be registered it is refused as the real run would be.
std::unique_ptr<FolderHold> DryRunFileServices::holdFolder(const FolderHandle& folder, bool)
{
    return isImagined(folder) ? std::make_unique<FolderHold>() : real->holdFolder(folder, false);
}

void DryRunFileServices::clearStaging(const FolderHandle&)
{
}

FolderHandle DryRunFileServices::openStaging(const FolderHandle& top)
{
    return imaginedFolderIn(top, {});
}

void DryRunFileServices::removeStaging(const FolderHandle&, const FolderHandle&) noexcept
{
}

StagedCopy DryRunFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                         const FolderHandle& staging)
{
    const FileInfo source = lookUp(sourceFolder, name);
    if (source.kind != FileInfo::Kind::RegularFile) {
        const int error = source.kind == FileInfo::Kind::Absent   ? ENOENT
                          : source.kind == FileInfo::Kind::Folder ? EISDIR
                                                                  : EINVAL;
        throw std::system_error(error, std::generic_category(), name);
    }
    return {staging, name, source.size, source.lastWrite, std::nullopt};
}

void DryRunFileServices::flush(const FolderHandle&)
{
}

void DryRunFileServices::publish(const StagedCopy&, const FolderHandle&, const std::string&,
                                 const std::optional<FileInfo>&, const std::string&)
{
}

void DryRunFileServices::discard(const StagedCopy&) noexcept
{
}

FileSystemTraits DryRunFileServices::traitsOf(const FolderHandle& folder)
{
    return isImagined(folder) ? FileSystemTraits{} : real->traitsOf(folder);
}

// Never by a probe file: where the entries of the folder, or of the real one an imagined folder would be made
// in, cannot tell, it is not known.
std::optional<bool> DryRunFileServices::ignoresCase(const FolderHandle& folder, ProbeFile)
{
    const FolderHandle& asked = isImagined(folder) ? imagined(folder)->realAbove : folder;
    return asked ? real->ignoresCase(asked, ProbeFile::NotWritten) : std::nullopt;
}

bool DryRunFileServices::sameContents(const FolderHandle& folderA, const std::string& nameA,
                                      const FolderHandle& folderB, const std::string& nameB)
{
    return !isImagined(folderA) && !isImagined(folderB) && real->sameContents(folderA, nameA, folderB, nameB);
}

std::optional<VolumePlace> DryRunFileServices::volumePlaceOf(const FolderHandle& folder)
{
    return isImagined(folder) ? std::nullopt : real->volumePlaceOf(folder);
}
