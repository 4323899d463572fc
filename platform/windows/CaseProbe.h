#pragma once

#include <optional>
#include <string>

// Whether names in the folder `folderPath` (a \\?\ path ending in a separator) are found whatever their case,
// learnt without writing: an entry looked up in the other case is found as the same file (ignores case), or
// found as another file listed beside it, or not found (keeps case apart). None where no entry can tell.
std::optional<bool> IgnoresCaseOfEntries(const std::wstring& folder);
// The same learnt by creating a hidden probe file there and looking it up in the other case; none where it
// cannot be made (a folder that cannot be written, a full drive).
std::optional<bool> ProbeIgnoresCase(const std::wstring& folder);
