/*
 * Checks how exclusion rules written in gitignore syntax are read. One table of rules, paths and
 * expected answers is run twice, through ExclusionRules and through git itself, so that a wrong
 * expectation in the table shows up too. The separate tests below cover what the table cannot:
 * which rule decided and where it was written, the message for an unreadable rule, and matching
 * that follows the case and separators of a side.
 */
#include "engine/ExclusionRules.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct RuleCase {
    // May hold several rules, one a line; their order counts, as a later match overrides an
    // earlier one.
    const char* rules;
    const char* path; // ends in '/' for a folder
    bool leftOut;
};

std::ostream& operator<<(std::ostream& out, const RuleCase& c)
{
    return out << '"' << c.rules << "\" / " << c.path;
}

// Takes off one final slash: "build/" gives "build", and "build" comes back as it is.
std::string WithoutSlash(const std::string& path)
{
    return path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
}

// The final slash is turned into the folder flag, so "build/" is asked as "build" with true. The
// question takes in the folders above the path: "app/node_modules/x.js" is left out by
// "node_modules/", a rule that matches its folder and not the file.
bool LeftOut(const RuleCase& c)
{
    ExclusionRules rules;
    rules.add(c.rules, "règles");
    const std::string path = c.path;
    return rules.leavesOutWithFolders(WithoutSlash(path), path.ends_with('/'));
}

class ExclusionRulesTest : public testing::TestWithParam<RuleCase> {};

} // namespace

TEST_P(ExclusionRulesTest, DecidesAsTheTableSays)
{
    EXPECT_EQ(LeftOut(GetParam()), GetParam().leftOut);
}

// The table is git's own reading of these rules, where git is there to say so.
TEST_P(ExclusionRulesTest, TableAgreesWithGit)
{
    // Without git the table is still checked by the test above.
    if (RunCommand("git --version").status != 0) {
        GTEST_SKIP() << "git is not installed";
    }
    const RuleCase& c = GetParam();
    TempTree tree;
    tree.writeFile(".gitignore", c.rules);
    // The path is really created because git is asked without the final slash and looks on disk to
    // tell a folder from a file, which "build/" depends on.
    tree.build({c.path});
    // check-ignore needs a repository; without one it would fail, and its non-zero status would
    // read as "not left out".
    ASSERT_EQ(FailureOf("git -C '" + tree.path() + "' init -q"), "");
    // Status 0 means ignored. The quotes keep the shell from touching names such as "#notes" or
    // "foo " with its final space, and "--" keeps a path from being read as an option.
    const int status =
        RunCommand("git -C '" + tree.path() + "' check-ignore --no-index -q -- '" + WithoutSlash(c.path) + "'").status;
    EXPECT_EQ(status == 0, c.leftOut);
}

// The strings are C++ literals, so "\\#notes" is the rule \#notes. Of several matching rules the
// last wins: with "*.log", "!important.log" and "*.log" again, important.log is left out after
// all.
INSTANTIATE_TEST_SUITE_P(
    GitignoreCases, ExclusionRulesTest,
    testing::Values(
        // A name alone matches at any depth.
        RuleCase{"*.tmp", "a.tmp", true}, RuleCase{"*.tmp", "Photos/2024/b.tmp", true},
        RuleCase{"*.tmp", "a.tmpx", false}, RuleCase{"Thumbs.db", "x/Thumbs.db", true},
        RuleCase{"node_modules/", "app/node_modules/", true}, RuleCase{"node_modules/", "app/node_modules/x.js", true},
        // A trailing '/' is for folders only.
        RuleCase{"build/", "build", false}, RuleCase{"build/", "build/", true},
        // A '/' at the start or inside anchors at the chosen folder.
        RuleCase{"/build", "build/", true}, RuleCase{"/build", "src/build/", false},
        RuleCase{"doc/*.txt", "doc/a.txt", true}, RuleCase{"doc/*.txt", "doc/sub/a.txt", false},
        RuleCase{"doc/*.txt", "x/doc/a.txt", false},
        // "**" at the start, in the middle and at the end.
        RuleCase{"**/logs", "logs/", true}, RuleCase{"**/logs", "a/b/logs/", true},
        RuleCase{"**/logs/debug.log", "a/logs/debug.log", true},
        RuleCase{"**/logs/debug.log", "logs/x/debug.log", false}, RuleCase{"a/**/b", "a/b", true},
        RuleCase{"a/**/b", "a/x/y/b", true}, RuleCase{"a/**/b", "a/xb", false}, RuleCase{"logs/**", "logs/", false},
        RuleCase{"logs/**", "logs/a/b.txt", true}, RuleCase{"a**b", "axxb", true},
        // A folder left out cannot have a file below it taken back; a file can.
        RuleCase{"build/\n!build/keep.txt", "build/keep.txt", true},
        RuleCase{"*.log\n!important.log", "important.log", false},
        RuleCase{"*.log\n!important.log", "x/debug.log", true},
        RuleCase{"*.log\n!important.log\n*.log", "important.log", true},
        // Character classes and '?'.
        RuleCase{"*.[oa]", "x.o", true}, RuleCase{"*.[oa]", "x.c", false}, RuleCase{"f[0-9].txt", "f5.txt", true},
        RuleCase{"f[!0-9].txt", "f5.txt", false}, RuleCase{"a?c", "abc", true}, RuleCase{"a?c", "ac", false},
        // Comments, escapes and trailing spaces.
        RuleCase{"#notes", "#notes", false}, RuleCase{"\\#notes", "#notes", true},
        RuleCase{"\\!important", "!important", true}, RuleCase{"foo   ", "foo", true}, RuleCase{"foo\\ ", "foo ", true},
        RuleCase{"foo\\ ", "foo", false},
        // Hidden names are names like any other here.
        RuleCase{".cache/", "home/.cache/", true}, RuleCase{"*", ".hidden", true}));

// Comments and blank lines count as lines: "# caches" is 1, "*.tmp" 2, the blank 3 and "cache/" 4.
// The second add() comes after the first, so its "!keep.tmp" prevails over "*.tmp". Asked as a
// file, a/cache matches no rule and the answer is null.
TEST(ExclusionRules, NamesTheDecidingRuleByFileAndLine)
{
    ExclusionRules rules;
    rules.add("# caches\n*.tmp\n\ncache/\n", "Photos.rules");
    rules.add("!keep.tmp", "--exclude");

    const ExclusionRule* cache = rules.decidingRule("a/cache", true);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->source, "Photos.rules");
    EXPECT_EQ(cache->line, 4u);
    EXPECT_EQ(cache->text, "cache/");
    const ExclusionRule* keep = rules.decidingRule("keep.tmp", false);
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->takesBack);
    EXPECT_FALSE(rules.leavesOut("keep.tmp", false));
    EXPECT_EQ(rules.decidingRule("a/cache", false), nullptr);
}

TEST(ExclusionRules, RefusesARuleItCannotRead)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"*.tmp\n[abc\n", "Règle d'exclusion invalide (règles, ligne 2) : « [ » sans « ] »"},
        {"!\n", "Règle d'exclusion invalide (règles, ligne 1) : motif vide"},
        {"a\n\nb\\", "Règle d'exclusion invalide (règles, ligne 3) : « \\ » en fin de motif"},
    };
    for (const auto& c : cases) {
        // Fresh for each text, so that nothing of a refused one reaches the next.
        ExclusionRules rules;
        try {
            rules.add(c.text, "règles");
            // Reached only if add() did not throw.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const InvalidExclusionRule& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(ExclusionRules, FollowsTheCaseAndSeparatorsOfTheSide)
{
    ExclusionRules windows;
    windows.add("Build\\Out\\\n\\thumbs.db\r\n", "règles", {.ignoreCase = true, .backslashSeparates = true});
    EXPECT_TRUE(windows.leavesOut("build/out", true));
    EXPECT_TRUE(windows.leavesOut("Thumbs.DB", false));
    EXPECT_FALSE(windows.leavesOut("x/Thumbs.db", false)); // anchored by its leading separator

    // Elsewhere, the side's file system says: a FAT key finds names whatever their case.
    ExclusionRules linux;
    linux.add("thumbs.db\n", "règles");
    // Here case is settled by the last argument at each question, not when the rule is added, so
    // one set of rules can serve sides that differ.
    EXPECT_FALSE(linux.leavesOut("Thumbs.DB", false, false));
    EXPECT_TRUE(linux.leavesOut("Thumbs.DB", false, true));
}
