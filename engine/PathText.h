#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The separator of the paths the engine builds and shows, as the system's own paths have it.
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// The characters of Text from the 1-based position From to the end; empty when Text is shorter.
std::string StrTail(std::string_view Text, std::size_t From);

// The path up to and including its last separator.
std::string_view FolderPart(std::string_view path);

// The path after its last separator.
std::string_view NamePart(std::string_view path);

// The path with one separator at its end, as chosen folders are held.
std::string WithTrailingSeparator(std::string path);
