#include "TargetLookAhead.h"

namespace {

// Enough questions in flight to hide a network's round trips, few enough to stay out of the way.
constexpr std::size_t window = 64;
// A local disk answers from its cache in microseconds; a share or a sleeping drive takes milliseconds.
constexpr auto slowLookUp = std::chrono::microseconds(300);

} // namespace

TargetLookAhead::TargetLookAhead(FileServices& files, const FileList& list, std::size_t workers, bool fromTheStart)
    : files(files)
    , list(list)
    , workerCount(workers)
    , slowness(slowLookUp)
{
    if (fromTheStart) {
        startWorkers();
    }
}

TargetLookAhead::~TargetLookAhead()
{
    for (std::jthread& thread : threads) {
        thread.request_stop();
    }
    jobReady.notify_all();
}

void TargetLookAhead::enterFolder(FolderHandle entered, std::size_t begin, std::size_t last)
{
    const std::lock_guard lock(mutex);
    ++generation;
    jobs.clear();
    answers.clear();
    folder = std::move(entered);
    end = last;
    queuedEnd = begin;
}

FileInfo TargetLookAhead::lookUp(std::size_t index)
{
    if (threads.empty()) {
        return lookUpHere(index);
    }
    std::unique_lock lock(mutex);
    queueUpTo(index + window);
    if (index >= queuedEnd) {
        lock.unlock();
        return lookUpHere(index);
    }
    answerReady.wait(lock, [&] { return answers.contains(index); });
    const Answer answer = std::move(answers.at(index));
    answers.erase(index);
    lock.unlock();
    if (answer.error) {
        std::rethrow_exception(answer.error);
    }
    return answer.info;
}

FileInfo TargetLookAhead::lookUpHere(std::size_t index)
{
    if (!folder) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    FileInfo info = files.lookUp(folder, std::string(list.name(index)));
    if (threads.empty() && workerCount > 1 && slowness.isSlowAfter(std::chrono::steady_clock::now() - start)) {
        startWorkers();
    }
    return info;
}

void TargetLookAhead::startWorkers()
{
    for (std::size_t count = 0; count < workerCount && workerCount > 1; ++count) {
        threads.emplace_back([this](std::stop_token stop) { work(stop); });
    }
}

void TargetLookAhead::queueUpTo(std::size_t index)
{
    if (!folder) {
        return;
    }
    const std::size_t last = std::min(index, end);
    for (; queuedEnd < last; ++queuedEnd) {
        jobs.push_back({generation, queuedEnd, folder, std::string(list.name(queuedEnd))});
    }
    jobReady.notify_all();
}

void TargetLookAhead::work(std::stop_token stop)
{
    std::unique_lock lock(mutex);
    while (jobReady.wait(lock, stop, [&] { return !jobs.empty(); })) {
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        Answer answer;
        try {
            answer.info = files.lookUp(job.folder, job.name);
        } catch (...) {
            answer.error = std::current_exception();
        }
        lock.lock();
        if (job.generation == generation) {
            answers.emplace(job.index, std::move(answer));
            answerReady.notify_all();
        }
    }
}
