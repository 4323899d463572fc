#pragma once

#include <string>

// The folder, at the top of a chosen folder, that keeps replaced versions where the drive has no Recycle Bin.
inline constexpr wchar_t versionsFolderName[] = L".dossaro-versions";

// Moves the file `target` (a \\?\ path below `top`) to `top`\.dossaro-versions\`stamp`\ and its path below
// `top`, making the folders on the way (the versions folder hidden). A name taken there gets " (2)", " (3)"…
// before its extension. Throws std::system_error, leaving `target` in place, when it cannot.
void MoveIntoVersionsFolder(const std::wstring& target, const std::wstring& top, const std::wstring& stamp);

// `name` with " (`number`)" before its extension: "photo (2).jpg", ".profile (2)".
std::wstring NumberedName(const std::wstring& name, int number);
