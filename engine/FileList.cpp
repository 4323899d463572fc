/*
 * Packs the scanned paths into two growing strings, one of folders and one of names, cut by
 * recorded ends: each piece begins where the one before it ends. Views given out hold only until
 * the next append() or clear(), and an index must be below size().
 */
#include "engine/FileList.h"

namespace {

std::string_view piece(const std::string& text, const std::vector<std::size_t>& ends, std::size_t index)
{
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
}

} // namespace

void FileList::clear()
{
    folders.clear();
    folderEnds.clear();
    names.clear();
    entries.clear();
}

void FileList::append(std::string_view folder, std::string_view name, const FileTime& lastWrite, std::uint64_t size)
{
    // Compared with the last folder alone: one met again after another gets a second number.
    if (folderEnds.empty() || piece(folders, folderEnds, folderEnds.size() - 1) != folder) {
        folders.append(folder);
        folderEnds.push_back(folders.size());
    }
    names.append(name);
    entries.push_back({names.size(), static_cast<std::uint32_t>(folderEnds.size() - 1), lastWrite, size});
}

std::string FileList::operator[](std::size_t index) const
{
    return std::string(folder(index)).append(name(index));
}

std::string_view FileList::folder(std::size_t index) const
{
    return piece(folders, folderEnds, entries[index].folder);
}

std::string_view FileList::name(std::size_t index) const
{
    const std::size_t begin = index == 0 ? 0 : entries[index - 1].nameEnd;
    return std::string_view(names).substr(begin, entries[index].nameEnd - begin);
}
