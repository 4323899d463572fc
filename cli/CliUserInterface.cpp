/*
 * Prints journal and status lines on `out` and redraws one progress line in place on `err`. A
 * journal line erases the progress line first, so that the two do not share a terminal row. Once
 * `out` has failed, the stored error makes writeLine drop what follows, while progress can still
 * be drawn.
 */
#include "cli/CliUserInterface.h"
#include "cli/WriteError.h"
#include "engine/JournalText.h"

#include <filesystem>

namespace {

constexpr auto separator = static_cast<char>(std::filesystem::path::preferred_separator);

} // namespace

CliUserInterface::CliUserInterface(std::ostream& out, std::ostream& err, bool showProgress, JournalFormat format)
    : out(out)
    , err(err)
    , showProgress(showProgress)
    , format(format)
{
}

void CliUserInterface::setBusyCursor(bool busy)
{
    if (!busy) {
        eraseProgress();
    }
}

// The status is about the whole run: no folder.
void CliUserInterface::ShowStatus(const std::string& text)
{
    writeLine(format == JournalFormat::Tsv ? '\t' + text : text);
}

void CliUserInterface::JournalAdd(const JournalLine& line)
{
    eraseProgress();
    writeLine(format == JournalFormat::Tsv ? JournalFolderText(line, separator) + '\t' + line.text : line.text);
}

void CliUserInterface::reportProgress(const PassProgress& progress)
{
    if (!showProgress) {
        return;
    }
    // Redrawing for every file would cost more than the file itself on a fast disk.
    const auto now = std::chrono::steady_clock::now();
    // A report that comes too early is dropped, not queued: after one drawn at 0 ms, one at 60 ms
    // is skipped and one at 100 ms is drawn.
    if (now < nextProgress) {
        return;
    }
    nextProgress = now + std::chrono::milliseconds(100);
    err << "\r\033[K";
    if (progress.total == 0) {
        err << CountText(progress.found) << " fichier(s) trouvé(s)";
    } else {
        err << CountText(progress.handled) << " / " << CountText(progress.total) << " fichier(s) traité(s)";
    }
    err << std::flush;
    progressShown = true;
}

void CliUserInterface::writeLine(const std::string& text)
{
    if (failure) {
        return;
    }
    ClearWriteError();
    // std::endl flushes, so a closed pipe or a full disk shows on this line and not on a later
    // one.
    out << text << std::endl;
    if (!out) {
        // Stored before the action runs, so that outputFailure() already has its value there.
        failure = LastWriteError();
        if (onOutputFailure) {
            onOutputFailure();
        }
    }
}

void CliUserInterface::eraseProgress()
{
    if (progressShown) {
        err << "\r\033[K" << std::flush;
        progressShown = false;
    }
}
