/*
 * Lists what exclusion rules leave out of a folder by running the engine's own scan over it.
 * WalkLeftOut() passes on each entry left out by a rule, and ExcludedLines() turns those of a
 * run's source folders into journal lines. Both take a stop flag that another thread may set.
 */
#include "ui/LeftOutWalk.h"
#include "engine/JournalText.h"
#include "platform/NativeFileServices.h"

#include <filesystem>
#include <memory>

void WalkLeftOut(const std::string& folder, const ExclusionRules& rules, const std::atomic<bool>& stop,
                 const TLeftOutEvent& onLeftOut)
{
    const std::unique_ptr<FileServices> files = NativeFileServices();
    const FolderHandle top = files->openFolder(folder);
    // The folder is asked whether it ignores case only if it could be opened; with no answer, case
    // counts.
    const ScanExclusions exclusions{.rules = &rules,
                                    .ignoreCase = top && files->ignoresCase(top, ProbeFile::NotWritten).value_or(false),
                                    .onLeftOut = [&onLeftOut](const std::string& Folder, const std::string& Name,
                                                              bool IsFolder, const ExclusionVerdict& Why) {
                                        // Entries left out without a rule are not reported, so
                                        // callers may use Why.rule unchecked.
                                        if (Why.rule != nullptr) {
                                            onLeftOut(Folder, Name, IsFolder, Why);
                                        }
                                    }};
    ScanFolder(
        *files, top, folder, "*.*", [&stop](const std::string&, const TSearchRec&) { return !stop; }, std::nullopt, {},
        {}, {}, exclusions);
}

// Once stop is set, what was gathered so far is still returned: the caller must look at the flag
// to know whether the list is whole.
std::vector<JournalLine> ExcludedLines(const LeftOutRun& run, const std::atomic<bool>& stop)
{
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    std::vector<JournalLine> lines;
    for (const char letter : {'A', 'B'}) {
        // A one-way update walks only the side it reads from; in the other modes both sides are
        // walked.
        if ((letter == 'A' && run.mode == UpdateAFromB) || (letter == 'B' && run.mode == UpdateBFromA)) {
            continue;
        }
        const std::string& source = letter == 'A' ? run.folderA : run.folderB;
        // Length of the prefix to cut, separator included: 8 for "/home/a", so "/home/a/Photos/"
        // becomes "Photos/", but 1 for "/". A reported folder shorter than that would make substr
        // throw.
        const std::size_t below = source.size() + (source.ends_with(separator) ? 0 : 1);
        WalkLeftOut(
            source, run.rules, stop,
            [&](const std::string& Folder, const std::string& Name, bool IsFolder, const ExclusionVerdict& Why) {
                const std::string folder = Folder.substr(below);
                const std::string path = folder + Name + (IsFolder ? std::string(1, separator) : "");
                // A folder left out is its own line's folder, "Photos/cache/", while a file's is
                // the one that holds it, "Photos/". The line is no failure.
                lines.push_back({ExcludedByRuleLine(IsFolder, path, Why.rule->text, Why.rule->source, Why.rule->line),
                                 IsFolder ? path : folder, letter, false});
            });
    }
    return lines;
}
