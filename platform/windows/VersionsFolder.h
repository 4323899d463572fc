#pragma once

#include <string>

// The folder, at the top of a chosen folder, that keeps replaced versions where the drive has no Recycle Bin.
inline constexpr wchar_t versionsFolderName[] = L".dossaro-versions";

// Moves the file `target` (a \\?\ path below `top`) to `top`\.dossaro-versions\`stamp`\ and its path below
// `top`, making the folders on the way (the versions folder hidden), and gives where it went. A name taken there
// gets " (2)", " (3)"… before its extension. Throws std::system_error, leaving `target` in place, when it cannot.
std::wstring MoveIntoVersionsFolder(const std::wstring& target, const std::wstring& top, const std::wstring& stamp);
// The same with a hard link to `target`, which stays in place. Throws std::system_error where the file system
// has no hard links.
std::wstring LinkIntoVersionsFolder(const std::wstring& target, const std::wstring& top, const std::wstring& stamp);
// Removes what one of the two above put at `kept`, and the folders of the versions folder it leaves empty.
void RemoveFromVersionsFolder(const std::wstring& kept, const std::wstring& top);

// `name` with " (`number`)" before its extension: "photo (2).jpg", ".profile (2)".
std::wstring NumberedName(const std::wstring& name, int number);
