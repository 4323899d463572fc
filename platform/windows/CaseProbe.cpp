/*
 * Finds out whether a folder ignores case by looking up a name with the case of its letters
 * swapped. One way uses an entry already listed there and writes nothing; the other creates a
 * temporary file. Both append names directly to the folder path, which must therefore end in a
 * separator.
 */
#include "platform/windows/CaseProbe.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <random>
#include <set>

namespace {

std::wstring CaseSwapped(std::wstring name)
{
    for (wchar_t& letter : name) {
        letter = std::iswlower(letter) ? std::towupper(letter) : std::towlower(letter);
    }
    return name;
}

bool HasLetter(const std::wstring& name)
{
    return std::any_of(name.begin(), name.end(), [](wchar_t letter) { return std::iswalpha(letter) != 0; });
}

bool Found(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ProbeName()
{
    std::random_device device;
    wchar_t text[24];
    std::swprintf(text, std::size(text), L"%08x%08x", device(), device());
    // The letters of the fixed prefix make sure the swapped name differs, even when the random
    // part has digits only.
    return L".dossaro-case-probe-" + std::wstring(text);
}

} // namespace

// Listed beside it, the name in the other case is another file.
std::optional<bool> IgnoresCaseOfEntries(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry{};
    const HANDLE listing =
        FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::set<std::wstring> names;
    do {
        names.insert(entry.cFileName);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    for (const std::wstring& name : names) {
        if (HasLetter(name)) {
            const std::wstring swapped = CaseSwapped(name);
            // With only "Photo.jpg" listed, finding "pHOTO.JPG" means that case is ignored. If
            // both are listed, they are two files and case is kept apart. The first name with a
            // letter decides.
            return !names.contains(swapped) && Found(folder + swapped);
        }
    }
    return std::nullopt;
}

std::optional<bool> ProbeIgnoresCase(const std::wstring& folder)
{
    const std::wstring probe = ProbeName();
    // Deleted when closed: a run that dies here leaves nothing behind.
    const HANDLE created =
        CreateFileW((folder + probe).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // Looked up before the handle closes, since closing it deletes the probe.
    const bool ignored = Found(folder + CaseSwapped(probe));
    CloseHandle(created);
    return ignored;
}
