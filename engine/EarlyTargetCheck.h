#pragma once

#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/FolderRoad.h"
#include "engine/SlownessGauge.h"
#include "engine/WorkerPool.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// Looks at the targets of each scanned folder's files on a thread of its own while the scan goes on, so
// that on a local disk a pass over unchanged files costs about the longer of the two walks, not both.
// A finding only spares the pass a look-up it would have made a moment later; a target changed since is
// met at publication, like any change after a look-up. Where look-ups are slow (a share) it gives up and
// leaves them to the pass, which asks many at once there.
class EarlyTargetCheck {
public:
    enum class Finding : std::uint8_t { Unknown, UpToDate, Absent };

    // `targetTop` is the pass's target folder, open; the scanned folders' first `sourceLength` bytes name
    // the source folder.
    EarlyTargetCheck(FileServices& files, FolderHandle targetTop, std::size_t sourceLength);
    EarlyTargetCheck(const EarlyTargetCheck&) = delete;
    EarlyTargetCheck& operator=(const EarlyTargetCheck&) = delete;

    // On the scan's thread, after each file it adds to `list`: a folder is checked once it is complete.
    // Waits while too much is waiting to be checked.
    void fileScanned(const FileList& list);
    // Once the scan has ended: waits until every folder is checked, and gives a finding for each file of
    // `list` up to the last one checked.
    std::vector<Finding> findings(const FileList& list);

private:
    struct Folder {
        std::string relative;
        std::size_t begin;
        std::vector<std::string> names;
        std::vector<FileTime> lastWrites;
    };

    void handOver(const FileList& list, std::size_t end);
    void checkAndRecord(const Folder& folder);
    void check(const Folder& folder, std::vector<Finding>& found);

    FileServices& files;
    const std::size_t sourceLength;
    std::size_t handedOver = 0; // the scan's thread's own
    // The checking thread's own.
    FolderRoad road;
    SlownessGauge slowness;
    bool givenUp = false;
    std::mutex mutex;
    std::condition_variable checked;
    std::size_t queuedFiles = 0;
    std::vector<Finding> found;
    // The folder handed over last: once it is checked, all are.
    std::future<void> lastFolder;
    // Last, so that its thread stops, dropping what is left to check, before what it uses goes.
    WorkerPool checker{1};
};
