/*
 * Looks up the targets of scanned files on a second thread while the scan still runs. The scan's
 * thread cuts the list into folders and submits each; the worker looks its files up and appends
 * what it finds. The mutex guards `queuedFiles` and `found`, which both threads use, and `checked`
 * wakes a scan waiting for room. findings() comes last, as it moves the result out.
 */
#include "engine/EarlyTargetCheck.h"
#include "engine/CopyDecision.h"

#include <chrono>

namespace {

// Enough to keep the thread busy while the scan reads the next folders, little enough to hold.
constexpr std::size_t mostQueuedFiles = std::size_t{1} << 16;

} // namespace

EarlyTargetCheck::EarlyTargetCheck(FileServices& files, FolderHandle targetTop, std::size_t sourceLength)
    : files(files)
    , sourceLength(sourceLength)
    , road(files, nullptr, std::move(targetTop), {})
    , slowness(slowLookUp)
{
}

void EarlyTargetCheck::fileScanned(const FileList& list)
{
    const std::size_t last = list.size() - 1;
    // With files 0 to 2 in one folder and file 3 in the next, the call for file 3 hands over 0 to
    // 2 and keeps 3 back.
    if (last > handedOver && list.folderNumber(last) != list.folderNumber(handedOver)) {
        handOver(list, last);
    }
}

std::vector<EarlyTargetCheck::Finding> EarlyTargetCheck::findings(const FileList& list)
{
    if (list.size() > handedOver) {
        handOver(list, list.size());
    }
    if (lastFolder.valid()) {
        lastFolder.get();
    }
    const std::lock_guard lock(mutex);
    return std::move(found);
}

void EarlyTargetCheck::handOver(const FileList& list, std::size_t end)
{
    Folder folder{std::string(list.folder(handedOver).substr(sourceLength)), handedOver, {}, {}};
    folder.names.reserve(end - handedOver);
    folder.lastWrites.reserve(end - handedOver);
    // Names are copied because the scan goes on appending to the list, which may move the text its
    // views point into.
    for (; handedOver < end; ++handedOver) {
        folder.names.emplace_back(list.name(handedOver));
        folder.lastWrites.push_back(list.lastWrite(handedOver));
    }
    {
        std::unique_lock lock(mutex);
        // A folder enters whole, so the count may pass the limit; waiting until it fits would
        // never end for a folder larger than the limit.
        checked.wait(lock, [&] { return queuedFiles < mostQueuedFiles; });
        queuedFiles += folder.names.size();
    }
    lastFolder = checker.submit([this, folder = std::move(folder)] { checkAndRecord(folder); });
}

void EarlyTargetCheck::checkAndRecord(const Folder& folder)
{
    std::vector<Finding> folderFound;
    if (!givenUp) {
        check(folder, folderFound);
    }
    const std::lock_guard lock(mutex);
    // Counted down even for a folder skipped after giving up, or the scan could wait for good.
    queuedFiles -= folder.names.size();
    if (!folderFound.empty()) {
        // Keeps `found` indexed like the list: if a first folder of 3 files had no target, the
        // second begins at 3 and three Unknown go in before its findings.
        found.resize(folder.begin, Finding::Unknown);
        found.insert(found.end(), folderFound.begin(), folderFound.end());
    }
    checked.notify_all();
}

// Runs on the thread alone: the road and the gauge are its own.
void EarlyTargetCheck::check(const Folder& folder, std::vector<Finding>& folderFound)
{
    road.moveTo(folder.relative);
    if (!road.target()) {
        return;
    }
    folderFound.reserve(folder.names.size());
    for (std::size_t index = 0; index < folder.names.size() && !givenUp; ++index) {
        const auto start = std::chrono::steady_clock::now();
        Finding finding = Finding::Unknown;
        try {
            const FileInfo target = files.lookUp(road.target(), folder.names[index]);
            // A target to replace or refuse is left to the pass, which needs what stands there.
            const CopyDecision::Action action = DecideCopy(folder.lastWrites[index], 0, target, false).action;
            if (action == CopyDecision::Action::Copy) {
                finding = Finding::Absent;
            } else if (action == CopyDecision::Action::Leave) {
                finding = Finding::UpToDate;
            }
        } catch (...) {
            // The pass looks again, and reports or throws what it meets.
        }
        // A look-up that threw is timed too, and its Unknown still takes its place below.
        givenUp = slowness.isSlowAfter(std::chrono::steady_clock::now() - start);
        folderFound.push_back(finding);
    }
}
