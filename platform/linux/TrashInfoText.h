#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The texts of a trash entry in the freedesktop.org trash standard, version 1.0: its name, its record, its path.

// info/NAME.trashinfo describes files/NAME.
inline constexpr std::string_view TrashInfoSuffix = ".trashinfo";

// The content of a .trashinfo file: the original path, percent-encoded as in URIs, and the deletion
// date in local time.
std::string TrashInfoText(std::string_view path, std::time_t deletion);

// A path with every byte but the unreserved URI characters and '/' written as %XX.
std::string PercentEncoded(std::string_view path);

// The name a version of `name` takes in a trash on its `attempt`-th try (1, 2, ...): the name itself
// first, then with the number before its extension ("photo.2.jpg"), short enough for NAME.trashinfo.
// A name that cannot be cut to fit without losing all of it takes a stand-in ("fichier.txt").
std::string TrashEntryName(std::string_view name, int attempt);
