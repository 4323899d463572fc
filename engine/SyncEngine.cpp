#include "SyncEngine.h"
#include "DosDateTime.h"
#include "JournalText.h"
#include "PathText.h"

#include <system_error>

namespace {

// Keeps the commands locked for the length of a pass, however it ends.
class CommandLock {
public:
    explicit CommandLock(SyncUserInterface& ui)
        : ui(ui)
    {
        ui.lockCommands();
    }
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;
    ~CommandLock() { ui.unlockCommands(); }

private:
    SyncUserInterface& ui;
};

// Unwinds a pass whose run was asked to stop, once what it staged is published.
struct StopRequested {};

bool IsRegularFile(const FileInfo& info)
{
    return info.kind == FileInfo::Kind::RegularFile;
}

} // namespace

SyncEngine::SyncEngine(SyncUserInterface& ui, FileServices& files)
    : ui(ui)
    , fileServices(files)
{
}

RunOutcome SyncEngine::SyncFolders(SyncMode Mode)
{
    outcome = {};
    std::string A;
    std::string B;
    for (const char letter : {'A', 'B'}) {
        std::string path = ui.selectedPath(letter);
        if (path.empty()) {
            ui.showWarning(FolderNotChosenText(letter));
            return outcome;
        }
        (letter == 'A' ? A : B) = WithTrailingSeparator(std::move(path));
    }
    outcome.started = true;
    ui.clearJournal();
    ui.setBusyCursor(true);
    try {
        if (Mode == UpdateBFromA || Mode == SynchroniseBoth) {
            UpdateFolder(A, B, 'A', 'B');
        }
        if (Mode == UpdateAFromB || Mode == SynchroniseBoth) {
            UpdateFolder(B, A, 'B', 'A');
        }
    } catch (const StopRequested&) {
        outcome.interrupted = true;
        ui.JournalAdd(StopRequestedLine());
    } catch (const std::exception& error) {
        outcome.interrupted = true;
        ui.JournalAdd(RunErrorLine(error.what()));
    }
    stopRequested.store(false, std::memory_order_relaxed);
    ui.setBusyCursor(false);
    ui.ShowStatus(StatusText(Mode, outcome));
    return outcome;
}

void SyncEngine::UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter,
                              char TargetLetter)
{
    const CommandLock lock(ui);
    ui.showJournal();
    files.clear();
    progress = {};
    progress.sourceLetter = SourceLetter;
    progress.targetLetter = TargetLetter;
    // A target inside the source is not scanned, or a run would copy the target into itself.
    ScanFolder(
        Source, "*.*",
        [this](const std::string& Folder, const TSearchRec& Entry) { return CollectFile(Folder, Entry); },
        FolderIdOf(Target));
    if (stopRequested.load(std::memory_order_relaxed)) {
        throw StopRequested();
    }
    progress.total = files.size();
    try {
        for (std::size_t index = 0; index < progress.total; ++index) {
            handleEntry(index, Source.size(), Target, SourceLetter, TargetLetter);
            if (batch.isDue()) {
                batch.publish();
            }
            progress.handled = index + 1;
            ui.pumpMessages(progress);
            if (stopRequested.load(std::memory_order_relaxed)) {
                batch.finish();
                throw StopRequested();
            }
        }
        batch.finish();
    } catch (...) {
        batch.abandon();
        throw;
    }
}

bool SyncEngine::CollectFile(const std::string& Folder, const TSearchRec& Entry)
{
    files.append(Folder, Entry.Name, Entry.FindData.st_mtim);
    progress.found = files.size();
    ui.pumpMessages(progress);
    return !stopRequested.load(std::memory_order_relaxed);
}

void SyncEngine::handleEntry(std::size_t index, std::size_t sourceLength, const std::string& Target, char SourceLetter,
                             char TargetLetter)
{
    const std::string_view sourcePath = files[index];
    std::string targetPath = Target + StrTail(sourcePath, sourceLength + 1);
    const FileInfo target = fileServices.lookUp(targetPath);
    const bool missing = !IsRegularFile(target);
    if (!missing) {
        // The scan's time settles most files without another look-up; one that is to be copied is
        // looked at again, as it may have changed or vanished since.
        if (!IsStrictlyEarlier(target.lastWrite, files.lastWrite(index))) {
            return;
        }
        const FileInfo source = fileServices.lookUp(std::string(sourcePath));
        // A source that vanished since the scan leaves its existing copy alone.
        if (!IsRegularFile(source) || !IsStrictlyEarlier(target.lastWrite, source.lastWrite)) {
            return;
        }
    }
    copyEntry({sourcePath, std::move(targetPath), NamePart(sourcePath), missing, SourceLetter, TargetLetter});
}

void SyncEngine::copyEntry(const Entry& entry)
{
    if (!makeTargetFolder(std::string(FolderPart(entry.targetPath)))) {
        return;
    }
    StagedCopy staged;
    try {
        staged = fileServices.stageCopy(std::string(entry.sourcePath), entry.targetPath);
    } catch (const std::system_error& error) {
        batch.addLine(CopyFailedLine(entry.name, entry.targetLetter, error.code().message()), true);
        return;
    }
    batch.addCopy(std::move(staged),
                  entry.missing ? FileCopiedLine(entry.name, entry.targetLetter)
                                : FileUpdatedLine(entry.name, entry.targetLetter, entry.sourceLetter),
                  std::string(entry.name), entry.targetLetter);
}

bool SyncEngine::makeTargetFolder(const std::string& folder)
{
    if (fileServices.folderExists(folder)) {
        return true;
    }
    try {
        createFolderChain(folder);
    } catch (const std::system_error& error) {
        batch.addLine(FolderFailedLine(folder, error.code().message()), true);
        return false;
    }
    batch.addLine(FolderCreatedLine(folder), false);
    return true;
}

// From the outermost missing folder inwards; stops at the root or at a folder that exists.
void SyncEngine::createFolderChain(std::string_view folder)
{
    if (folder.ends_with('/')) {
        folder.remove_suffix(1);
    }
    const std::string path(folder);
    if (folder.empty() || fileServices.folderExists(path)) {
        return;
    }
    createFolderChain(FolderPart(folder));
    fileServices.createFolder(path);
}
