#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters of Text from the 1-based position From to the end; empty when Text is shorter.
std::string StrTail(std::string_view Text, std::size_t From);

// The path up to and including its last separator.
std::string_view FolderPart(std::string_view path, char separator);

// The path after its last separator.
std::string_view NamePart(std::string_view path, char separator);

// The path with one separator at its end, as chosen folders are held.
std::string WithTrailingSeparator(std::string path, char separator);

// The absolute `path` with "." and ".." resolved by name alone, no link looked at, and no separator at its
// end but the root's ("/", "C:\" on Windows); ".." at the root is the root, as the system has it.
std::string LexicallyNormal(std::string_view path, char separator);

// Whether `path` lies below `folder`, both as LexicallyNormal gives them: "/x/Photos2" is not below "/x/Photos".
bool IsBelow(std::string_view path, std::string_view folder, char separator);
