#pragma once

#include "engine/SyncUserInterface.h"

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

// How journal lines are printed: their text alone, or for a script, their folder, a tab and their text.
enum class JournalFormat { Text, Tsv };

// The engine's user interface on a terminal: journal lines on standard output and, when standard error
// is a terminal, a progress line there that is erased at the end. A line that standard output does not
// take (a closed pipe, a full disk) is remembered and reported once.
class CliUserInterface : public SyncUserInterface {
public:
    CliUserInterface(std::ostream& out, std::ostream& err, bool showProgress,
                     JournalFormat format = JournalFormat::Text);

    // Called once, when standard output first fails to take a line.
    void whenOutputFails(std::function<void()> action) { onOutputFailure = std::move(action); }
    // The error of the first line standard output did not take (0 when the system gave none), if any.
    const std::optional<std::error_code>& outputFailure() const { return failure; }

    void setBusyCursor(bool busy) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override {}
    void showJournal() override {}
    void JournalAdd(const JournalLine& line) override;
    void reportProgress(const PassProgress& progress) override;

private:
    void writeLine(const std::string& text);
    void eraseProgress();

    std::ostream& out;
    std::ostream& err;
    bool showProgress;
    JournalFormat format;
    bool progressShown = false;
    std::chrono::steady_clock::time_point nextProgress{};
    std::function<void()> onOutputFailure;
    std::optional<std::error_code> failure;
};
