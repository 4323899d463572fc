/*
 * Turns the lines of a rules text into patterns and tells which one decides for a path. add() has
 * each line normalised by RuleOf and checked by FaultOf before it is kept, and the matcher relies
 * on that check. decidingRule() tries the kept rules from the last to the first, and the other
 * queries build on its answer. The rule it points to lives in the vector, so the pointer holds
 * only until the next add().
 */
#include "engine/ExclusionRules.h"
#include "engine/NameMask.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast is needed because tolower is undefined for a negative char other than EOF.
char Folded(char c, bool ignoreCase)
{
    return ignoreCase ? char(std::tolower(static_cast<unsigned char>(c))) : c;
}

// The pattern against a path as git's wildmatch has it for .gitignore: '*' and '?' stop at '/', and a
// "**" standing as a whole name matches any number of folders.
class PathPattern {
public:
    PathPattern(std::string_view pattern, std::string_view path, bool ignoreCase)
        : pattern(pattern)
        , path(path)
        , ignoreCase(ignoreCase)
    {
    }

    bool matches() const { return matchFrom(0, 0); }

private:
    // Walks both texts together until a star, which hands what is left to matchStars(). A match
    // needs both to end at once: "ab" does not match "abc".
    bool matchFrom(std::size_t p, std::size_t t) const
    {
        while (p < pattern.size()) {
            if (pattern[p] == '*') {
                return matchStars(p, t);
            }
            if (t == path.size() || !matchOne(p, path[t])) {
                return false;
            }
            ++t;
        }
        return t == path.size();
    }

    // The stars at `p`, then the rest of the pattern.
    bool matchStars(std::size_t p, std::size_t t) const
    {
        const std::size_t after = pattern.find_first_not_of('*', p);
        const std::size_t end = after == std::string_view::npos ? pattern.size() : after;
        // Exactly two stars filling a name: in "a**b" or "***" the run acts as a single '*'.
        const bool wholeName =
            end - p == 2 && (p == 0 || pattern[p - 1] == '/') && (end == pattern.size() || pattern[end] == '/');
        if (wholeName && end == pattern.size()) {
            return true;
        }
        if (wholeName) {
            // Zero or more folders: the rest is tried at each name's start.
            for (std::size_t at = t;; ++at) {
                if (matchFrom(end + 1, at)) {
                    return true;
                }
                at = path.find('/', at);
                if (at == std::string_view::npos) {
                    return false;
                }
            }
        }
        for (std::size_t at = t;; ++at) {
            if (matchFrom(end, at)) {
                return true;
            }
            if (at == path.size() || path[at] == '/') {
                return false;
            }
        }
    }

    // One character of the path against the pattern's element at `p`, which moves past it. Only a '/'
    // matches a '/'.
    bool matchOne(std::size_t& p, char c) const
    {
        if (pattern[p] == '?') {
            ++p;
            return c != '/';
        }
        if (pattern[p] == '[') {
            if (c == '/') {
                return false;
            }
            std::size_t end = 0;
            const bool holds = BracketClassHolds(pattern, p, c, end) ||
                               (ignoreCase && (BracketClassHolds(pattern, p, char(std::toupper(c)), end) ||
                                               BracketClassHolds(pattern, p, char(std::tolower(c)), end)));
            // Goes past the closing bracket whether or not the class holds the character; FaultOf
            // has refused a class without one.
            p = end;
            return holds;
        }
        // The escaped character is compared literally. FaultOf ensures that one follows.
        if (pattern[p] == '\\') {
            ++p;
        }
        return Folded(pattern[p++], ignoreCase) == Folded(c, ignoreCase);
    }

    // Views only: the pattern and the path must outlive the matcher.
    std::string_view pattern;
    std::string_view path;
    bool ignoreCase;
};

bool EndsWith(std::string_view text, std::string_view end, bool ignoreCase)
{
    // The length is compared first, or the subtraction would reach before the start of `text`.
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                      [ignoreCase](char a, char b) { return Folded(a, ignoreCase) == Folded(b, ignoreCase); });
}

std::string_view LastName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Trailing spaces go, unless the last is escaped.
std::string_view WithoutTrailingSpaces(std::string_view line, bool escapes)
{
    while (line.ends_with(' ')) {
        const std::size_t spaceAt = line.size() - 1;
        const std::size_t backslashes = spaceAt - line.find_last_not_of('\\', spaceAt - 1) - 1;
        if (escapes && backslashes % 2 == 1) {
            break;
        }
        line.remove_suffix(1);
    }
    return line;
}

// Why a pattern cannot be used, or nothing.
std::string FaultOf(std::string_view pattern, bool escapes)
{
    if (pattern.empty()) {
        return "motif vide";
    }
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // The escaped character is skipped, so "\[" opens no class.
        if (escapes && pattern[at] == '\\') {
            if (++at == pattern.size()) {
                return "« \\ » en fin de motif";
            }
        } else if (pattern[at] == '[') {
            std::size_t end = 0;
            // Called only for `end`, which stays 0 where the class is not closed; the 'a' has no
            // bearing.
            BracketClassHolds(pattern, at, 'a', end);
            if (end == 0) {
                return "« [ » sans « ] »";
            }
            // One short, as the loop's own step then lands just after the class.
            at = end - 1;
        }
    }
    return {};
}

// The order of the cuts matters. "!/build/" loses its '!', then its last '/', which makes it
// foldersOnly; the '/' still in front makes it anchored and goes last, leaving "build". Were the
// last '/' cut later, "build/" would count as anchored and match at the top alone.
ExclusionRule RuleOf(std::string_view line, RuleSyntax syntax)
{
    ExclusionRule rule;
    const bool escapes = !syntax.backslashSeparates;
    line = WithoutTrailingSpaces(line, escapes);
    rule.text = line;
    rule.ignoresCase = syntax.ignoreCase;
    rule.takesBack = line.starts_with('!');
    std::string pattern(line.substr(rule.takesBack ? 1 : 0));
    if (syntax.backslashSeparates) {
        // Done before the tests on '/', so "build\" is a folder rule too.
        std::replace(pattern.begin(), pattern.end(), '\\', '/');
    }
    rule.foldersOnly = pattern.size() > 1 && pattern.ends_with('/');
    if (rule.foldersOnly) {
        pattern.pop_back();
    }
    rule.anchored = pattern.find('/') != std::string::npos;
    if (pattern.starts_with('/')) {
        pattern.erase(0, 1);
    }
    const std::size_t wildcard = pattern.find_last_of("*?[]\\/");
    rule.literalEnd = wildcard == std::string::npos ? pattern : pattern.substr(wildcard + 1);
    rule.pattern = std::move(pattern);
    return rule;
}

} // namespace

// The base is built before the members, so the message reads `source` before it is moved away.
InvalidExclusionRule::InvalidExclusionRule(std::string source, std::size_t line, const std::string& reason)
    : std::runtime_error("Règle d'exclusion invalide (" + source + ", ligne " + std::to_string(line) + ") : " + reason)
    , source(std::move(source))
    , line(line)
    , reason(reason)
{
}

void ExclusionRules::add(std::string_view text, const std::string& source, RuleSyntax syntax)
{
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may have no '\n': `end` is then the text's size, and the cut is limited to
        // it.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Skipped lines count too, so the number is the one an editor shows.
        ++number;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.starts_with('#') || WithoutTrailingSpaces(line, false).empty()) {
            continue;
        }
        ExclusionRule rule = RuleOf(line, syntax);
        // Checked once the marks are cut, so a lone "!" or "/" is refused as empty.
        if (const std::string fault = FaultOf(rule.pattern, !syntax.backslashSeparates); !fault.empty()) {
            throw InvalidExclusionRule(source, number, fault);
        }
        rule.source = source;
        rule.line = number;
        rules.push_back(std::move(rule));
    }
}

const ExclusionRule* ExclusionRules::decidingRule(std::string_view path, bool isFolder, bool ignoreCase) const
{
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        if (rule->foldersOnly && !isFolder) {
            continue;
        }
        // For "a/b.tmp", the unanchored "*.tmp" sees only "b.tmp".
        const std::string_view subject = rule->anchored ? path : LastName(path);
        const bool folded = ignoreCase || rule->ignoresCase;
        if (EndsWith(subject, rule->literalEnd, folded) && PathPattern(rule->pattern, subject, folded).matches()) {
            return &*rule;
        }
    }
    return nullptr;
}

bool ExclusionRules::leavesOut(std::string_view path, bool isFolder, bool ignoreCase) const
{
    const ExclusionRule* rule = decidingRule(path, isFolder, ignoreCase);
    return rule != nullptr && !rule->takesBack;
}

bool ExclusionRules::leavesOutWithFolders(std::string_view path, bool isFolder, bool ignoreCase) const
{
    // For "a/b/c" this asks about "a", then "a/b", both as folders; the path itself comes last,
    // with the caller's `isFolder`.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        if (leavesOut(path.substr(0, slash), true, ignoreCase)) {
            return true;
        }
    }
    return leavesOut(path, isFolder, ignoreCase);
}

ExclusionVerdict ExclusionRules::verdictFor(std::string_view path, bool isFolder, bool hidden, bool ignoreCase) const
{
    if (const ExclusionRule* rule = decidingRule(path, isFolder, ignoreCase)) {
        return {.leftOut = !rule->takesBack, .rule = rule};
    }
    // Reached only when no rule matched, so "!.config/" keeps that folder. A hidden file is not
    // left out for being hidden.
    const bool hiddenFolder = isFolder && hidden;
    return {.leftOut = hiddenFolder, .hiddenFolder = hiddenFolder};
}
