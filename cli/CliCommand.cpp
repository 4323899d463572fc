#include "CliCommand.h"
#include "CliUserInterface.h"
#include "DryRunFileServices.h"
#include "JournalText.h"
#include "PosixFileServices.h"
#include "SyncEngine.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitNothingDone = 2;

constexpr const char* usage = "Usage : dossaro-cli [--dry-run] MODE DOSSIER_A DOSSIER_B\n";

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
    "  --dry-run  affiche ce qui serait fait, sans rien changer sur le disque\n"
    "  --help     affiche cette aide\n"
    "  --version  affiche la version\n"
    "\n"
    "Chaque ligne du journal est écrite sur la sortie standard, puis le bilan. Code de sortie : 0 tout\n"
    "est fait, 1 un fichier ou un dossier n'a pu être copié ou créé, ou la synchronisation a été\n"
    "interrompue, 2 rien n'a été fait (usage incorrect, dossier non choisi ou introuvable).\n";

struct Request {
    bool dryRun = false;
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

// The first pass reads this folder: a name that leads nowhere is more likely a typing error than an
// empty tree, so nothing is done.
bool firstSourceIsMissing(const Request& request, std::ostream& err)
{
    const bool fromB = request.mode == UpdateAFromB;
    const std::string& source = fromB ? request.folderB : request.folderA;
    struct stat status {};
    const bool found = stat(source.c_str(), &status) == 0;
    // One that exists but cannot be looked at is reported by the run, with its reason.
    if (source.empty() || (found && S_ISDIR(status.st_mode)) || (!found && errno != ENOENT && errno != ENOTDIR)) {
        return false;
    }
    err << "Répertoire " << (fromB ? 'B' : 'A') << " introuvable : " << VisibleText(source) << std::endl;
    return true;
}

} // namespace

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << usage << '\n' << help;
        return exitDone;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "dossaro-cli " DOSSARO_VERSION "\n";
        return exitDone;
    }
    const auto request = parse(arguments);
    if (!request) {
        err << usage << "Essayez « dossaro-cli --help ».\n";
        return exitNothingDone;
    }
    if (firstSourceIsMissing(*request, err)) {
        return exitNothingDone;
    }
    CliUserInterface ui(request->folderA, request->folderB, out, err, showProgress);
    const std::unique_ptr<FileServices> files =
        request->dryRun ? std::make_unique<DryRunFileServices>() : std::make_unique<PosixFileServices>();
    SyncEngine engine(ui, *files);
    const RunOutcome outcome = engine.SyncFolders(request->mode);
    if (!outcome.started) {
        return exitNothingDone;
    }
    return outcome.interrupted || outcome.failures > 0 ? exitFailed : exitDone;
}
