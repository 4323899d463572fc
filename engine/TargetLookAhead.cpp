/*
 * Answers look-ups one file at a time from a queue of futures filled up to 64 files ahead, or on
 * the caller's thread while no pool exists. A folder must be entered first, as that sets the
 * handle and the range the queue may cover. Look-ups made without a pool are timed, and a slow
 * verdict starts one for the calls that follow.
 */
#include "engine/TargetLookAhead.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

// Enough questions in flight to hide a network's round trips, few enough to stay out of the way.
constexpr std::size_t window = 64;

} // namespace

TargetLookAhead::TargetLookAhead(FileServices& files, const FileList& list, std::size_t workers, bool fromTheStart)
    : files(files)
    , list(list)
    , workerCount(workers)
    , slowness(slowLookUp)
{
    if (fromTheStart && workerCount > 1) {
        threads.emplace(workerCount);
    }
}

void TargetLookAhead::enterFolder(FolderHandle entered, std::size_t begin, std::size_t last)
{
    answers.clear();
    folder = std::move(entered);
    end = last;
    queuedEnd = begin;
}

FileInfo TargetLookAhead::lookUp(std::size_t index)
{
    if (!threads) {
        return lookUpHere(index);
    }
    queueUpTo(index + window);
    // Files the pass passed over leave their answers unclaimed.
    while (!answers.empty() && queuedEnd - answers.size() < index) {
        // The front answer belongs to file queuedEnd - answers.size(): with 67 asked and 67
        // waiting it is file 0, so a call for file 3 drops three.
        answers.pop_front();
    }
    if (answers.empty()) {
        return lookUpHere(index);
    }
    std::future<FileInfo> answer = std::move(answers.front());
    answers.pop_front();
    return answer.get();
}

FileInfo TargetLookAhead::lookUpHere(std::size_t index)
{
    if (!folder) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    FileInfo info = files.lookUp(folder, std::string(list.name(index)));
    if (!threads && workerCount > 1 && slowness.isSlowAfter(std::chrono::steady_clock::now() - start)) {
        threads.emplace(workerCount);
    }
    return info;
}

void TargetLookAhead::queueUpTo(std::size_t index)
{
    if (!folder) {
        return;
    }
    for (const std::size_t last = std::min(index, end); queuedEnd < last; ++queuedEnd) {
        // The task holds its own copies of the handle and the name, so entering another folder
        // does not change a question still queued.
        answers.push_back(threads->submit(
            [this, asked = folder, name = std::string(list.name(queuedEnd))] { return files.lookUp(asked, name); }));
    }
}
