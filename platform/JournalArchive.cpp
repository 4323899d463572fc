/*
 * Writes what passes through to the front into one text file per run. clearJournal() opens the
 * file, so it has to come before runStarted(), whose heading uses the start time stored by
 * startFile(); the events follow, and runEnded() adds the summary and closes the file. A null file
 * means that nothing is being kept, and writeText() then does nothing.
 */
#include "platform/JournalArchive.h"
#include "engine/JournalText.h"
#include "platform/PrivateFiles.h"
#include "platform/ThisComputer.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <vector>

namespace {

// Runs started in the same second beyond this many keep no file.
constexpr int maximumSuffix = 999;

constexpr auto separator = static_cast<char>(std::filesystem::path::preferred_separator);

bool isRunFileName(const std::string& name)
{
    // Built once, at the first call. The suffix is optional, so both forms of name that
    // startFile() makes are matched.
    static const std::regex runFileName(R"(\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}(_\d{3})?\.txt)");
    return std::regex_match(name, runFileName);
}

} // namespace

JournalArchive::JournalArchive(SyncUserInterface& front, std::string folder, std::function<std::time_t()> now)
    : front(front)
    , folder(std::move(folder))
    , now(std::move(now))
{
}

JournalArchive::~JournalArchive()
{
    // A run that did not reach runEnded() still has its file open.
    closeFile();
}

void JournalArchive::setBusyCursor(bool busy)
{
    front.setBusyCursor(busy);
}

void JournalArchive::ShowStatus(const std::string& text)
{
    front.ShowStatus(text);
    // About the whole run: no folder.
    writeText('\t' + text + '\n');
}

void JournalArchive::clearJournal()
{
    front.clearJournal();
    startFile();
}

void JournalArchive::showJournal()
{
    front.showJournal();
}

void JournalArchive::JournalAdd(const JournalLine& line)
{
    front.JournalAdd(line);
    writeText(JournalFolderText(line, separator) + '\t' + line.text + '\n');
}

void JournalArchive::reportProgress(const PassProgress& progress)
{
    front.reportProgress(progress);
}

void JournalArchive::runStarted(SyncMode mode, const std::string& folderA, const std::string& folderB)
{
    front.runStarted(mode, folderA, folderB);
    char when[32];
    // The same start time as in the file's name. When startFile() gave up before setting it, there
    // is no file and the heading is dropped.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &started);
    writeText(RunHeadingText(mode, folderA, folderB, when, UserName()) + '\n');
}

// The summary is the file's last word.
void JournalArchive::runEnded(const RunOutcome& outcome)
{
    front.runEnded(outcome);
    writeText('\n' + RunSummaryText(outcome));
    closeFile();
}

void JournalArchive::startFile()
{
    closeFile();
    // Cleared first, so that runFile() does not name the previous run's file if no new one can be
    // made.
    path.clear();
    if (folder.empty()) {
        return;
    }
    if (const std::string problem = MakePrivateFolder(folder); !problem.empty()) {
        // Given to the front directly, as there is no file to write it to.
        front.JournalAdd({JournalNotKeptLine(problem), "", 0, false});
        return;
    }
    started = LocalTimeOf(now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &started);
    // Creating the file is itself the test of whether a name is free, so two programs started in
    // the same second cannot take the same file.
    for (int suffix = 0; suffix <= maximumSuffix; ++suffix) {
        char name[48];
        std::snprintf(name, sizeof name, suffix == 0 ? "%s.txt" : "%s_%03d.txt", stamp, suffix);
        const std::string candidate = PrivatePath(folder, name);
        std::error_code error;
        file = CreatePrivateFile(candidate, error);
        if (file == nullptr && error == std::errc::file_exists) {
            continue;
        }
        if (file == nullptr) {
            return;
        }
        // Set before pruning, which compares names with it to spare the file just opened.
        path = candidate;
        pruneOldFiles();
        return;
    }
}

void JournalArchive::writeText(const std::string& text)
{
    // After a short write the file is closed, and the null pointer makes later calls do nothing.
    if (file != nullptr && std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        closeFile();
    }
}

void JournalArchive::closeFile()
{
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
}

// Sorted by name is sorted by start time; the run under way is kept even when a clock set back makes
// its name look older than the others.
void JournalArchive::pruneOldFiles() const
{
    std::vector<std::string> older = PrivateFileNames(folder);
    // Files with other names are neither counted nor removed.
    std::erase_if(
        older, [this](const std::string& name) { return !isRunFileName(name) || PrivatePath(folder, name) == path; });
    if (older.size() < keptRuns) {
        return;
    }
    std::sort(older.begin(), older.end());
    // The current file is not in the list, so 99 others may stay: with 100 older files only the
    // first is removed, and with 99 the check above has already returned.
    for (auto name = older.begin(); name != older.end() - (keptRuns - 1); ++name) {
        try {
            RemovePrivateFile(PrivatePath(folder, *name));
        } catch (const std::system_error&) {
            // Left for the next run to try again.
        }
    }
}
