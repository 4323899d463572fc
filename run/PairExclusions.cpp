/*
 * Reads, checks and replaces the exclusion rules kept for a pair of folders. Reading and writing
 * both find the pair through PlacesOf(), so what SetPairRulesText() stores is what
 * PairExclusions() parses for a run. Nothing is cached: the store folder is looked up again on
 * each call.
 */
#include "run/PairExclusions.h"
#include "engine/PairOfFolders.h"
#include "platform/NativeFileServices.h"
#include "platform/PairStoreFolder.h"
#include "state/PairFiles.h"
#include "state/PairRules.h"

#include <filesystem>
#include <stdexcept>

namespace {

// The pair as its runs find it in the store: by the paths the system gives its folders.
PairPlaces PlacesOf(const std::string& folderA, const std::string& folderB)
{
    return PlacesOfPair(*NativeFileServices(), folderA, folderB);
}

} // namespace

RuleSyntax SystemRuleSyntax()
{
    constexpr bool windows = std::filesystem::path::preferred_separator == '\\';
    return {.ignoreCase = windows, .backslashSeparates = windows};
}

std::string PairRulesFile(const std::string& folderA, const std::string& folderB)
{
    const std::string folder = PairStoreFolder();
    // PlacesOf() is reached only when there is a store folder: without one, the two folders are
    // not looked up.
    return folder.empty() ? std::string() : PairFiles(folder, PlacesOf(folderA, folderB)).rules;
}

std::string PairRulesText(const std::string& folderA, const std::string& folderB)
{
    const std::string folder = PairStoreFolder();
    return folder.empty() ? std::string() : ReadPairRules(folder, PlacesOf(folderA, folderB));
}

void SetPairRulesText(const std::string& folderA, const std::string& folderB, std::string_view text)
{
    // Parsed into a set that is thrown away: a bad rule throws here, before the store folder is
    // prepared or the old rules are touched.
    ExclusionRules().add(text, PairRulesFile(folderA, folderB), SystemRuleSyntax());
    const std::string folder = PairStoreFolder();
    if (const std::string problem = folder.empty() ? "aucun dossier d'état" : PreparePairStoreFolder(folder, true);
        !problem.empty()) {
        throw std::runtime_error(problem);
    }
    WritePairRules(folder, PlacesOf(folderA, folderB), text);
}

ExclusionRules PairExclusions(const std::string& folderA, const std::string& folderB)
{
    ExclusionRules rules;
    rules.add(PairRulesText(folderA, folderB), PairRulesFile(folderA, folderB), SystemRuleSyntax());
    return rules;
}
