#pragma once

#include "FileList.h"
#include "FileServices.h"
#include "SlownessGauge.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Looks up the targets of the files just ahead of the pass on several threads, so that a file system that
// answers slowly, like a network share, has many questions in flight. The pass still takes every answer in
// its own order, so what it decides, copies and writes does not depend on how many threads asked.
// Where look-ups are quick, threads would cost more than they save: they start only once most look-ups
// have been slow, or from the start when asked for.
class TargetLookAhead {
public:
    // `workers` at most 1: every look-up is made by the pass itself.
    TargetLookAhead(FileServices& files, const FileList& list, std::size_t workers, bool fromTheStart);
    TargetLookAhead(const TargetLookAhead&) = delete;
    TargetLookAhead& operator=(const TargetLookAhead&) = delete;
    ~TargetLookAhead();

    // The files from `begin` to `end` of the list are looked up in `folder` (nullptr: it does not exist).
    void enterFolder(FolderHandle folder, std::size_t begin, std::size_t end);
    // What stands at the target of the file `index`, which lies in the folder entered last; files are
    // asked for in order. Throws what the look-up threw.
    FileInfo lookUp(std::size_t index);

private:
    struct Job {
        std::size_t generation;
        std::size_t index;
        FolderHandle folder;
        std::string name;
    };
    struct Answer {
        FileInfo info;
        std::exception_ptr error;
    };

    FileInfo lookUpHere(std::size_t index);
    void startWorkers();
    void queueUpTo(std::size_t index);
    void work(std::stop_token stop);

    FileServices& files;
    const FileList& list;
    const std::size_t workerCount;
    SlownessGauge slowness;
    std::mutex mutex;
    std::condition_variable_any jobReady;
    std::condition_variable answerReady;
    std::deque<Job> jobs;
    std::map<std::size_t, Answer> answers;
    std::size_t generation = 0;
    FolderHandle folder;
    std::size_t end = 0;
    std::size_t queuedEnd = 0;
    std::vector<std::jthread> threads;
};
