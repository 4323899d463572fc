#pragma once

#include <optional>
#include <string>

// Whether names in the folder `folderPath` (a \\?\ path) are found whatever their case. Learnt by creating a
// hidden probe file there and looking it up in the other case; where it cannot be made, by looking up one of the
// folder's entries in another case. None where it cannot tell (an empty folder that cannot be written).
std::optional<bool> ProbeIgnoresCase(const std::wstring& folderPath);
