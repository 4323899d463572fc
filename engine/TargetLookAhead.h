#pragma once

#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/SlownessGauge.h"
#include "engine/WorkerPool.h"

#include <cstddef>
#include <deque>
#include <future>
#include <optional>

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

    // The files from `begin` to `end` of the list are looked up in `folder` (nullptr: it does not exist).
    void enterFolder(FolderHandle folder, std::size_t begin, std::size_t end);
    // What stands at the target of the file `index`, which lies in the folder entered last; files are
    // asked for in order, some may be passed over. Throws what the look-up threw.
    FileInfo lookUp(std::size_t index);

private:
    FileInfo lookUpHere(std::size_t index);
    void queueUpTo(std::size_t index);

    FileServices& files;
    const FileList& list;
    const std::size_t workerCount;
    SlownessGauge slowness;
    FolderHandle folder;
    std::size_t end = 0;
    // The files before this one are asked for; the answers not yet taken are those of the last ones.
    std::size_t queuedEnd = 0;
    std::deque<std::future<FileInfo>> answers;
    // Last, so that its threads stop before what they use goes.
    std::optional<WorkerPool> threads;
};
