#include "FileList.h"

void FileList::clear()
{
    text.clear();
    ends.clear();
    lastWrites.clear();
}

void FileList::append(std::string_view folder, std::string_view name, const timespec& lastWrite)
{
    text.append(folder).append(name);
    ends.push_back(text.size());
    lastWrites.push_back(lastWrite);
}

std::string_view FileList::operator[](std::size_t index) const
{
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
}
