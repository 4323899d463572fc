/*
 * Runs the two commands on a pair's exclusion rules: one prints or replaces them, the other says
 * why a path is copied or left out. RunExclusionCommand picks the form from the words and the
 * number of arguments, then hands over to PrintRules, SetRules or Explain. A std::exception thrown
 * on the way becomes a line on `err` and exitNothingDone. When printing or explaining, the state
 * of `out` after the write decides between exitDone and exitFailed.
 */
#include "cli/ExclusionCommands.h"
#include "cli/ExitStatus.h"
#include "engine/PathVerdict.h"
#include "platform/NativeFileServices.h"
#include "run/PairExclusions.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::filesystem::path SystemPath(const std::string& utf8)
{
    // The char8_t string makes the path take the bytes as UTF-8; a plain std::string would be read
    // in the system's narrow encoding, which on Windows may be another one.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

int PrintRules(const std::string& folderA, const std::string& folderB, std::ostream& out)
{
    out << PairRulesText(folderA, folderB) << std::flush;
    return out ? exitDone : exitFailed;
}

int SetRules(const std::string& folderA, const std::string& folderB, const std::string& file, std::istream& in,
             std::ostream& out)
{
    // Read in full before the pair's rules are touched: when reading throws, the line that
    // replaces them is not reached.
    const std::string text = ReadRulesFile(file, in);
    SetPairRulesText(folderA, folderB, text);
    // Parsed here for the count in the message; the text itself is what SetPairRulesText was
    // given.
    ExclusionRules rules;
    rules.add(text, file, SystemRuleSyntax());
    out << rules.all().size() << " règle(s) d'exclusion gardée(s) pour la paire : " << PairRulesFile(folderA, folderB)
        << std::endl;
    return exitDone;
}

// `path` below `folder`, '/' between its names; none when it is not below it.
std::optional<std::string> Below(const std::string& folder, const std::string& path)
{
    // Both sides are made absolute and normalised by name alone, without following links: folder
    // /d/A and path /d/A/x/../y.txt give y.txt.
    const std::filesystem::path inside =
        std::filesystem::absolute(SystemPath(path))
            .lexically_normal()
            .lexically_relative(std::filesystem::absolute(SystemPath(folder)).lexically_normal());
    // Empty means that no relative path exists, as between two Windows drives; "." is the folder
    // itself. Path /d/B/f against folder /d/A gives ../B/f, hence none.
    if (inside.empty() || *inside.begin() == ".." || inside == ".") {
        return std::nullopt;
    }
    const std::u8string text = inside.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string RuleText(const ExclusionRule& rule)
{
    return "« " + rule.text + " » (" + rule.source + ", ligne " + std::to_string(rule.line) + ")";
}

std::string VerdictText(const PathVerdict& found, const std::string& relative)
{
    const ExclusionVerdict& verdict = found.verdict;
    // Chooses between a sentence on the path itself and one that names the folder where the
    // decision fell.
    const bool itself = found.decidedAt == relative;
    if (verdict.hiddenFolder) {
        return itself ? "Exclu : dossier caché, qu'aucune règle ne reprend."
                      : "Exclu : son dossier « " + found.decidedAt + " » est caché, et aucune règle ne le reprend.";
    }
    if (verdict.rule == nullptr && found.hiddenTakenBack != nullptr) {
        return "Copié : son dossier caché est repris par la règle " + RuleText(*found.hiddenTakenBack) + ".";
    }
    if (verdict.rule == nullptr) {
        return "Copié : aucune règle ne l'exclut.";
    }
    // Both cases without a rule have returned above, so verdict.rule can be dereferenced from here
    // on.
    if (!verdict.leftOut) {
        return "Copié : repris par la règle " + RuleText(*verdict.rule) + ".";
    }
    return itself ? "Exclu par la règle " + RuleText(*verdict.rule) + "."
                  : "Exclu avec son dossier « " + found.decidedAt + " », par la règle " + RuleText(*verdict.rule) + ".";
}

int Explain(const std::string& folderA, const std::string& folderB, const std::string& path, std::ostream& out,
            std::ostream& err)
{
    // A is tried first and the first folder that holds the path settles the answer: if B lies
    // inside A, a path in B is judged relative to A.
    for (const std::string* folder : {&folderA, &folderB}) {
        const std::optional<std::string> relative = Below(*folder, path);
        if (!relative) {
            continue;
        }
        const std::unique_ptr<FileServices> files = NativeFileServices();
        const FolderHandle top = files->openFolder(*folder);
        // A folder that did not open, or a file system that gives no answer, counts as
        // case-sensitive.
        const bool ignoreCase = top && files->ignoresCase(top, ProbeFile::NotWritten).value_or(false);
        const ExclusionRules rules = PairExclusions(folderA, folderB);
        const PathVerdict found = VerdictOfPath(*files, top, *relative, rules, ignoreCase);
        if (!found.found) {
            err << "Introuvable : " << path << std::endl;
            return exitNothingDone;
        }
        out << *relative << " : " << VerdictText(found, *relative) << std::endl;
        return out ? exitDone : exitFailed;
    }
    err << "Ni dans A ni dans B : " << path << std::endl;
    return exitNothingDone;
}

} // namespace

std::string ReadRulesFile(const std::string& path, std::istream& in)
{
    std::ifstream file;
    if (path != "-") {
        file.open(SystemPath(path), std::ios::binary);
    }
    std::istream& source = path == "-" ? in : file;
    std::ostringstream text;
    if (source) {
        text << source.rdbuf();
    }
    // An empty file is no error: inserting nothing sets failbit on `text`, which is not tested,
    // and the result is an empty string.
    if ((path != "-" && !file.is_open()) || source.bad()) {
        throw std::runtime_error("Impossible de lire les règles d'exclusion « " + path + " ».");
    }
    return text.str();
}

std::optional<int> RunExclusionCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                                       std::ostream& err)
{
    if (arguments.empty() || (arguments[0] != "exclusions" && arguments[0] != "explain")) {
        return std::nullopt;
    }
    const bool printing = arguments.size() == 3 && arguments[0] == "exclusions";
    const bool setting = arguments.size() == 5 && arguments[0] == "exclusions" && arguments[3] == "--set";
    const bool explaining = arguments.size() == 4 && arguments[0] == "explain";
    // A known command with the wrong arguments also gives none, as an unknown one does: "explain A
    // B" has three arguments where four are needed.
    if (!printing && !setting && !explaining) {
        return std::nullopt;
    }
    try {
        if (explaining) {
            return Explain(arguments[1], arguments[2], arguments[3], out, err);
        }
        return setting ? SetRules(arguments[1], arguments[2], arguments[4], in, out)
                       : PrintRules(arguments[1], arguments[2], out);
    } catch (const std::exception& error) {
        err << error.what() << std::endl;
        return exitNothingDone;
    }
}
