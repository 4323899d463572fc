#pragma once

#include "engine/SyncUserInterface.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

// Keeps each run's journal in a text file of its own, named by the run's start in local time
// ("2026-12-16T04-30-12.txt", "…_001.txt" for the next run in the same second), and only the last keptRuns
// such files. A file holds, for a person and a script alike: a heading of "name : value" lines (start, mode,
// A, B, user), a blank line, one line per event and the status, each as its folder (empty for the whole run),
// a tab and its text, a blank line, and a summary of "name : value" lines. Every call is forwarded to the
// front's own interface first. A file that cannot be written is given up without a word: the run itself
// does not depend on it.
class JournalArchive : public SyncUserInterface {
public:
    static constexpr std::size_t keptRuns = 100;

    explicit JournalArchive(
        SyncUserInterface& front, std::string folder = DefaultFolder(),
        std::function<std::time_t()> now = [] { return std::time(nullptr); });
    JournalArchive(const JournalArchive&) = delete;
    JournalArchive& operator=(const JournalArchive&) = delete;
    ~JournalArchive() override;

    // $XDG_STATE_HOME/dossaro/journal, by default ~/.local/state/dossaro/journal.
    static std::string DefaultFolder();

    // The file of the run under way or of the last run; empty when it could not be created.
    const std::string& runFile() const { return path; }

    void setBusyCursor(bool busy) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override;
    void showJournal() override;
    void JournalAdd(const JournalLine& line) override;
    void reportProgress(const PassProgress& progress) override;
    void runStarted(SyncMode mode, const std::string& folderA, const std::string& folderB) override;
    void runEnded(const RunOutcome& outcome) override;

private:
    void startFile();
    void writeText(const std::string& text);
    void closeFile();
    void pruneOldFiles() const;

    SyncUserInterface& front;
    std::string folder;
    std::function<std::time_t()> now;
    std::string path;
    std::tm started{};
    std::FILE* file = nullptr;
};
