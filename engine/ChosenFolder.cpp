#include "engine/ChosenFolder.h"
#include "engine/PathText.h"

namespace {

// The path the system gives the folder at `path`; empty when none can be opened there.
std::string systemPathAt(FileServices& files, const std::string& path)
{
    try {
        const FolderHandle folder = files.openFolder(path);
        return folder ? files.pathOf(folder) : std::string();
    } catch (const std::system_error&) {
        return {};
    }
}

// Where a chosen folder that could not be opened would be: the system's path of the nearest folder above it
// that can, with the names below it; its absolute path, "." and ".." resolved by name, where none can.
std::string pathThroughExistingParent(FileServices& files, const std::string& chosenPath)
{
    const char separator = files.separator();
    const std::string normal = LexicallyNormal(files.absolutePath(chosenPath), separator);
    for (std::size_t cut = normal.rfind(separator); cut != std::string::npos;
         cut = cut == 0 ? std::string::npos : normal.rfind(separator, cut - 1)) {
        const std::string parent = systemPathAt(files, LexicallyNormal(normal.substr(0, cut + 1), separator));
        if (!parent.empty()) {
            return WithTrailingSeparator(parent, separator) + normal.substr(cut + 1);
        }
    }
    return normal;
}

std::string whereItIs(FileServices& files, const ChosenFolder& chosen)
{
    const std::string path = chosen.folder ? files.pathOf(chosen.folder) : std::string();
    return path.empty() ? pathThroughExistingParent(files, chosen.path) : path;
}

} // namespace

ChosenFolder OpenChosenFolder(FileServices& files, const std::string& path)
{
    ChosenFolder chosen{.path = path};
    try {
        chosen.folder = files.openFolder(path);
    } catch (const LinkNotFollowed&) {
        throw;
    } catch (const std::system_error& error) {
        chosen.openFailure = error;
    }
    return chosen;
}

bool IsMissing(const ChosenFolder& chosen)
{
    return chosen.openFailure ? chosen.openFailure->code() == std::errc::not_a_directory : !chosen.folder;
}

FolderOverlap OverlapOf(FileServices& files, const ChosenFolder& A, const ChosenFolder& B)
{
    if (A.folder && B.folder && A.folder->id == B.folder->id) {
        return FolderOverlap::SameFolder;
    }
    const std::string pathA = whereItIs(files, A);
    const std::string pathB = whereItIs(files, B);
    if (pathA == pathB) {
        return FolderOverlap::SameFolder;
    }
    if (IsBelow(pathB, pathA, files.separator())) {
        return FolderOverlap::BInsideA;
    }
    return IsBelow(pathA, pathB, files.separator()) ? FolderOverlap::AInsideB : FolderOverlap::None;
}
