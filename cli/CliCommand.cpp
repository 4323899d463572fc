#include "cli/CliCommand.h"
#include "cli/CliSystem.h"
#include "cli/CliUserInterface.h"
#include "cli/ExitStatus.h"
#include "cli/OutcomeReport.h"
#include "cli/StopOnSignals.h"
#include "cli/WriteError.h"
#include "platform/JournalArchive.h"
#include "run/PairStores.h"
#include "run/RunAssembly.h"

#include <exception>
#include <map>
#include <optional>
#include <system_error>

namespace {

constexpr const char* usage =
    "Usage : dossaro-cli [--dry-run] [--no-trash] [--no-state] [--forget-pair] [--journal-format=tsv]\n"
    "                   MODE DOSSIER_A DOSSIER_B\n";

static_assert(JournalArchive::keptRuns == 100, "the help text says how many journals are kept");
constexpr const char* help =
    "Met à jour un dossier d'après l'autre, ou les deux l'un d'après l'autre : copie chaque fichier\n"
    "absent ou plus ancien de l'autre côté. Ne supprime jamais rien.\n"
    "\n"
    "MODE :\n"
    "  a2b   met à jour B d'après A\n"
    "  b2a   met à jour A d'après B\n"
    "  sync  met à jour B d'après A, puis A d'après B\n"
    "\n"
    "Options :\n"
    "  --dry-run      affiche ce qui serait fait, sans rien changer sur le disque\n"
    "  --no-trash     remplace les fichiers sans garder leur ancienne version dans la corbeille\n"
    "  --no-state     synchronise sans lire ni écrire la mémoire de la paire\n"
    "  --forget-pair  oublie la paire avant de synchroniser, qui repart comme la première fois\n"
    "                 (avec --dry-run : montre cette première fois, sans rien oublier)\n"
    "  --journal-format=tsv\n"
    "                 écrit chaque ligne du journal après son dossier (B/2001/, rien pour toute la\n"
    "                 synchronisation) et une tabulation\n"
    "  --help         affiche cette aide\n"
    "  --version      affiche la version\n"
    "\n";

struct Request {
    bool dryRun = false;
    bool keepReplacedVersions = true;
    bool keepState = true;
    bool forgetPair = false;
    JournalFormat journalFormat = JournalFormat::Text;
    SyncMode mode = UpdateBFromA;
    std::string folderA;
    std::string folderB;
};

std::optional<SyncMode> modeNamed(const std::string& name)
{
    static const std::map<std::string, SyncMode> modes{
        {"a2b", UpdateBFromA}, {"b2a", UpdateAFromB}, {"sync", SynchroniseBoth}};
    const auto found = modes.find(name);
    return found == modes.end() ? std::nullopt : std::optional(found->second);
}

std::optional<Request> parse(const std::vector<std::string>& arguments)
{
    Request request;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--dry-run") {
            request.dryRun = true;
        } else if (!optionsEnded && argument == "--no-trash") {
            request.keepReplacedVersions = false;
        } else if (!optionsEnded && argument == "--no-state") {
            request.keepState = false;
        } else if (!optionsEnded && argument == "--forget-pair") {
            request.forgetPair = true;
        } else if (!optionsEnded && argument == "--journal-format=tsv") {
            request.journalFormat = JournalFormat::Tsv;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    const auto mode = positional.size() == 3 ? modeNamed(positional[0]) : std::nullopt;
    if (!mode) {
        return std::nullopt;
    }
    request.mode = *mode;
    request.folderA = positional[1];
    request.folderB = positional[2];
    return request;
}

// What standard output did not take is never a success.
int outputFailed(std::ostream& err, const char* what, std::error_code error)
{
    err << "dossaro-cli : impossible d'écrire " << what;
    if (error) {
        err << " : " << error.message();
    }
    err << std::endl;
    return exitFailed;
}

int print(const std::string& text, std::ostream& out, std::ostream& err)
{
    ClearWriteError();
    out << text << std::flush;
    return out ? exitDone : outputFailed(err, "sur la sortie standard", LastWriteError());
}

// The store of the pair's memory for the run, nullptr when told not to use it. The pair is forgotten first
// when told to, and nothing is returned when it could not be. A dry run forgets nothing: it goes without
// the memory, as the run after forgetting would.
std::optional<PairStore*> memoryOfPair(const Request& request, const std::function<PairStore&(bool)>& makeStore,
                                       std::ostream& err)
{
    const bool forgetNow = request.forgetPair && !request.dryRun;
    const bool readMemory = request.keepState && !(request.forgetPair && request.dryRun);
    if (!makeStore || (!forgetNow && !readMemory)) {
        return nullptr;
    }
    PairStore& store = makeStore(request.dryRun);
    if (forgetNow) {
        try {
            ForgetPair(store, request.folderA, request.folderB);
        } catch (const std::exception& error) {
            err << "Impossible d'oublier la paire : " << error.what() << std::endl;
            return std::nullopt;
        }
    }
    return readMemory ? &store : nullptr;
}

} // namespace

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress,
           const std::function<PairStore&(bool readOnly)>& makeStore)
{
    if (arguments.size() == 1 && arguments[0] == "--help") {
        return print(std::string(usage) + '\n' + help + systemHelp, out, err);
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        return print("dossaro-cli " DOSSARO_VERSION "\n", out, err);
    }
    const auto request = parse(arguments);
    if (!request) {
        err << usage << "Essayez « dossaro-cli --help ».\n";
        return exitNothingDone;
    }
    if (request->forgetPair && !makeStore) {
        err << "dossaro-cli : la mémoire des paires n'est pas gardée sur ce système, --forget-pair n'a rien à "
               "oublier.\n";
        return exitNothingDone;
    }
    const std::optional<PairStore*> memory = memoryOfPair(*request, makeStore, err);
    if (!memory) {
        return exitNothingDone;
    }
    CliUserInterface ui(out, err, showProgress, request->journalFormat);
    RunAssembly run(ui, {.dryRun = request->dryRun, .keepReplacedVersions = request->keepReplacedVersions}, *memory);
    SyncEngine& engine = run.engine();
    ui.whenOutputFails([&engine] { engine.requestStop(); });
    const StopOnSignals signals(engine);
    const RunOutcome outcome = engine.SyncFolders(request->mode, request->folderA, request->folderB);
    int exitStatus = ReportOutcome(outcome, err);
    if (ui.outputFailure()) {
        exitStatus = outputFailed(err, "le journal", *ui.outputFailure());
    }
    return signals.received() != 0 ? 128 + signals.received() : exitStatus;
}

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    PairStores stores;
    return RunCli(arguments, out, err, showProgress,
                  [&stores](bool readOnly) -> PairStore& { return stores.forRun(readOnly); });
}
