#pragma once

#include <string>

// UTF-8, as the engine holds texts and names, to UTF-16, as Windows takes them; invalid sequences become U+FFFD.
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

// `path` (UTF-8, either separator, absolute or relative to the current folder) as Windows takes it whatever
// its length: absolute, with `\` only, behind `\\?\` (`\\?\UNC\server\share\…` for a share), so that no
// part of it is read again by Windows (no 260-character limit, no dropped trailing dot or space).
std::wstring LongPath(const std::string& path);

// `longPath` as the user would type it: without `\\?\` (a share as `\\server\share\…`).
std::string ShortForm(const std::wstring& longPath);

// The path Windows gives the open file or folder `handle`, links and junctions resolved, as a \\?\ path;
// empty, with GetLastError() set, where it gives none.
std::wstring FinalPathOf(void* handle);
