#include "run/RunAssembly.h"
#include "engine/DryRunFileServices.h"
#include "engine/SyncUserInterface.h"
#include "platform/JournalArchive.h"
#include "platform/NativeFileServices.h"

namespace {

std::unique_ptr<FileServices> filesFor(const RunOptions& options)
{
    std::unique_ptr<FileServices> files = NativeFileServices(options.keepReplacedVersions);
    if (options.dryRun) {
        return std::make_unique<DryRunFileServices>(std::move(files));
    }
    return files;
}

// Forgetting a pair shows nothing: the front says whether it could.
class SilentFront : public SyncUserInterface {
public:
    void setBusyCursor(bool) override {}
    void ShowStatus(const std::string&) override {}
    void clearJournal() override {}
    void showJournal() override {}
    void JournalAdd(const JournalLine&) override {}
    void reportProgress(const PassProgress&) override {}
};

} // namespace

RunAssembly::RunAssembly(SyncUserInterface& front, const RunOptions& options, PairStore* store)
    : files(filesFor(options))
    // A dry run did nothing worth keeping.
    , archive(options.dryRun ? nullptr : std::make_unique<JournalArchive>(front))
    , syncEngine(archive ? *archive : front, *files)
{
    syncEngine.setTargetsMustExist(options.targetsMustExist);
    syncEngine.setPairStore(store, !options.dryRun);
}

RunAssembly::~RunAssembly() = default;

void ForgetPair(PairStore& store, const std::string& folderA, const std::string& folderB)
{
    // The pair is found by the paths the system gives its folders.
    const std::unique_ptr<FileServices> files = NativeFileServices();
    SilentFront front;
    SyncEngine engine(front, *files);
    engine.setPairStore(&store, true);
    engine.forgetPair(folderA, folderB);
}
