#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One line of a rules file, in the syntax of .gitignore.
struct ExclusionRule {
    std::string pattern;      // as matched: without its '!', its trailing '/' and its leading '/'
    std::string text;         // the line as written, trailing spaces cut, for a person to recognise it
    std::string source;       // the file (or option) it came from
    std::size_t line = 0;     // counted from 1
    bool takesBack = false;   // '!': what it matches is copied after all
    bool foldersOnly = false; // a trailing '/'
    bool anchored = false;    // a '/' before its end: matched from the chosen folder, else against a name alone
    bool ignoresCase = false; // written for a system whose names are found whatever their case
    // The end of the pattern's last name that has no wildcard: a path that does not end so cannot match,
    // which most names show at once ("*.tmp"). A "**/" before it may match no folder at all.
    std::string literalEnd;
};

// A rule that cannot be understood: the run must not start with rules other than those the user wrote.
class InvalidExclusionRule : public std::runtime_error {
public:
    InvalidExclusionRule(std::string source, std::size_t line, const std::string& reason);

    const std::string source;
    const std::size_t line;
    const std::string reason;
};

// How the names of a side's file system compare, and how its paths are written in the rules.
struct RuleSyntax {
    bool ignoreCase = false;         // FAT, exFAT, Windows: "thumbs.db" leaves out "Thumbs.db"
    bool backslashSeparates = false; // Windows: '\' separates folders, as '/' does, and escapes nothing
};

// How the walk treats one entry, and why.
struct ExclusionVerdict {
    bool leftOut = false;
    const ExclusionRule* rule = nullptr; // the rule that decided; nullptr when none matched
    bool hiddenFolder = false;           // left out by the built-in rule: a hidden folder no rule takes back
};

// The exclusion rules of a pair, in the order they were given: the last rule matching a path decides,
// as in git. A folder left out is not entered, so no rule can take back anything below it.
class ExclusionRules {
public:
    // Reads `text` line by line (comments, blank lines, '\' escapes, '**'); throws InvalidExclusionRule.
    void add(std::string_view text, const std::string& source, RuleSyntax syntax = {});

    // The rule deciding for `path` (relative to the chosen folder, '/' between names, no trailing '/') on its
    // own, its folders not considered; nullptr when none matches.
    const ExclusionRule* decidingRule(std::string_view path, bool isFolder, bool ignoreCase = false) const;
    // Whether the walk leaves `path` out, looking at its own rule only: a walk never reaches below a folder
    // it left out.
    bool leavesOut(std::string_view path, bool isFolder, bool ignoreCase = false) const;
    // The same for an entry the walk meets: a hidden folder (a name starting with a dot, or the system's hidden
    // mark) is left out unless a rule takes it back.
    ExclusionVerdict verdictFor(std::string_view path, bool isFolder, bool hidden, bool ignoreCase = false) const;
    // The same, its folders considered too: the first folder left out on the way decides.
    bool leavesOutWithFolders(std::string_view path, bool isFolder, bool ignoreCase = false) const;

    bool empty() const { return rules.empty(); }
    const std::vector<ExclusionRule>& all() const { return rules; }

private:
    std::vector<ExclusionRule> rules;
};
