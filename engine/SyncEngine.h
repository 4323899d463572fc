#pragma once

#include "CopyBatch.h"
#include "Dirscan.h"
#include "FileList.h"
#include "FileServices.h"
#include "RunOutcome.h"
#include "SyncMode.h"
#include "SyncUserInterface.h"

#include <atomic>
#include <string>
#include <string_view>

// Brings folder B up to date from folder A, A from B, or both, reporting every action in the journal.
class SyncEngine {
public:
    SyncEngine(SyncUserInterface& ui, FileServices& files);

    // The one entry point: reads the chosen folders and runs the passes of the mode.
    RunOutcome SyncFolders(SyncMode Mode);
    // One pass: copies every file of Source that is missing or older under Target. Both end in '/'.
    void UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter, char TargetLetter);
    // The scan's callback: adds the file to the file list.
    bool CollectFile(const std::string& Folder, const TSearchRec& Entry);

    // Asks the run under way to stop after the file in hand, publishing what is staged. Safe from any
    // thread and from a signal handler. Holds until the run under way, or else the next one, has ended.
    void requestStop() noexcept { stopRequested.store(true, std::memory_order_relaxed); }

    // The files of the last pass, kept until the next pass starts.
    const FileList& fileList() const { return files; }

private:
    struct Entry {
        std::string_view sourcePath;
        std::string targetPath;
        std::string_view name;
        bool missing;
        char sourceLetter;
        char targetLetter;
    };

    void handleEntry(std::size_t index, std::size_t sourceLength, const std::string& Target, char SourceLetter,
                     char TargetLetter);
    void copyEntry(const Entry& entry);
    bool makeTargetFolder(const std::string& folder);
    void createFolderChain(std::string_view folder);

    std::atomic<bool> stopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler must be able to set it");

    SyncUserInterface& ui;
    FileServices& fileServices;
    FileList files;
    PassProgress progress;
    RunOutcome outcome;
    CopyBatch batch{fileServices, ui, outcome.failures};
};
