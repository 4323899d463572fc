/*
 * Turns a command line into one synchronisation and its exit status. Help, version and the
 * exclusion commands are answered first and return; other arguments are parsed into a Request.
 * From it come the run's exclusion rules, then the pair's memory, and a failure in either ends the
 * call before an engine exists. The engine then runs with its stop hooks in place, and its outcome
 * gives the status, which a failed journal overrides and a signal overrides in turn.
 */
#include "cli/CliCommand.h"
#include "cli/CliSystem.h"
#include "cli/CliUserInterface.h"
#include "cli/ExclusionCommands.h"
#include "cli/ExitStatus.h"
#include "cli/OutcomeReport.h"
#include "cli/StopOnSignals.h"
#include "cli/WriteError.h"
#include "platform/JournalArchive.h"
#include "run/PairExclusions.h"
#include "run/PairStores.h"
#include "run/RunAssembly.h"

#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>

namespace {

constexpr const char* usage =
    "Usage : dossaro-cli [--dry-run] [--no-trash] [--no-state] [--forget-pair] [--journal-format=tsv]\n"
    "                   [--exclude MOTIF]... [--exclude-from FICHIER]... [--no-exclusions]\n"
    "                   MODE DOSSIER_A DOSSIER_B\n"
    "        dossaro-cli exclusions DOSSIER_A DOSSIER_B [--set FICHIER]\n"
    "        dossaro-cli explain DOSSIER_A DOSSIER_B CHEMIN\n";

static_assert(JournalArchive::keptRuns == 100, "the help text says how many journals are kept");
// RunCli prints systemHelp straight after this text, so the blank line at its end separates the
// two.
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
    "  --exclude MOTIF\n"
    "                 laisse de côté ce que MOTIF désigne (syntaxe de .gitignore), pour cette fois,\n"
    "                 après les règles de la paire ; « !MOTIF » reprend ce qu'elles excluent\n"
    "  --exclude-from FICHIER\n"
    "                 de même pour chaque ligne de FICHIER (« - » : l'entrée standard)\n"
    "  --no-exclusions\n"
    "                 ignore les règles d'exclusion de la paire pour cette fois\n"
    "  --help         affiche cette aide\n"
    "  --version      affiche la version\n"
    "\n"
    "Règles d'exclusion : chaque paire garde les siennes, une par ligne dans la syntaxe de .gitignore\n"
    "(# commentaire, *, ?, [abc], **, / final pour un dossier, / initial pour le haut du dossier\n"
    "choisi, ! pour reprendre ; un dossier exclu l'est avec tout ce qu'il contient). Elles valent des\n"
    "deux côtés, dans chaque mode. Les dossiers cachés sont laissés de côté sauf si une règle les\n"
    "reprend. « dossaro-cli exclusions A B » les affiche, « --set FICHIER » les remplace (« - » :\n"
    "l'entrée standard ; un fichier vide les efface) ; « dossaro-cli explain A B CHEMIN » dit si\n"
    "CHEMIN, dans A ou B, est copié ou exclu, et par quelle règle.\n"
    "\n";

// Rules given for one run: a pattern, or a file of them.
struct AddedRules {
    std::string source; // "--exclude", or the file's path ("-": standard input)
    // Left empty for a file, whose lines are read only when exclusionsFor builds the rules.
    std::string text;
    bool isFile = false;
};

// The defaults are those of a run without options. The mode and folders are placeholders until
// parse has found all three positional arguments.
struct Request {
    bool dryRun = false;
    bool keepReplacedVersions = true;
    bool keepState = true;
    bool forgetPair = false;
    JournalFormat journalFormat = JournalFormat::Text;
    bool pairExclusions = true;
    // --exclude and --exclude-from, in the order given: each after the pair's rules and those before it.
    std::vector<AddedRules> addedRules;
    SyncMode mode = UpdateBFromA;
    std::string folderA;
    std::string folderB;
};

std::optional<SyncMode> modeNamed(const std::string& name)
{
    static const std::map<std::string, SyncMode> modes{
        {"a2b", UpdateBFromA}, {"b2a", UpdateAFromB}, {"sync", SynchroniseBoth}};
    // The match is exact, case included: "A2B" finds nothing, and parse then fails.
    const auto found = modes.find(name);
    return found == modes.end() ? std::nullopt : std::optional(found->second);
}

// The value of the option `name` at arguments[at], given as "--name=VALUE" or as the next argument, which
// `at` then moves to; none when this is not that option or its value is missing.
std::optional<std::string> valueOf(const std::string& name, const std::vector<std::string>& arguments, std::size_t& at)
{
    const std::string& argument = arguments[at];
    // Including '=' in the prefix keeps "--exclude-from=F" from being read as --exclude.
    // "--exclude=*.o" yields "*.o", and "--exclude=" yields an empty value, which is not the same
    // as none.
    if (argument.starts_with(name + '=')) {
        return argument.substr(name.size() + 1);
    }
    // The next argument is taken whatever it looks like, so a pattern may start with a dash. As
    // the last argument, the option has no value; the empty result makes takeOption return false
    // and parse refuse the whole line.
    if (argument == name && at + 1 < arguments.size()) {
        return arguments[++at];
    }
    return std::nullopt;
}

// Takes the option at arguments[at] into `request`; false when it is none of the companion's.
bool takeOption(Request& request, const std::vector<std::string>& arguments, std::size_t& at)
{
    const std::string& argument = arguments[at];
    if (argument == "--dry-run") {
        request.dryRun = true;
    } else if (argument == "--no-trash") {
        request.keepReplacedVersions = false;
    } else if (argument == "--no-state") {
        request.keepState = false;
    } else if (argument == "--forget-pair") {
        request.forgetPair = true;
    } else if (argument == "--journal-format=tsv") {
        request.journalFormat = JournalFormat::Tsv;
    } else if (argument == "--no-exclusions") {
        request.pairExclusions = false;
    } else if (const auto pattern = valueOf("--exclude", arguments, at)) {
        // Both kinds go into one list because their relative order counts: a later rule can take
        // back what an earlier one excludes.
        request.addedRules.push_back({.source = "--exclude", .text = *pattern, .isFile = false});
    } else if (const auto file = valueOf("--exclude-from", arguments, at)) {
        request.addedRules.push_back({.source = *file, .text = {}, .isFile = true});
    } else {
        return false;
    }
    return true;
}

std::optional<Request> parse(const std::vector<std::string>& arguments)
{
    Request request;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // The first "--" is dropped and makes all that follows positional, so a folder whose name
        // starts with a dash can be given. Before it, options and positional arguments may be
        // mixed: "a2b A B --dry-run" parses like "--dry-run a2b A B".
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            // May move `at` past a value given as a separate argument, so the loop does not see
            // that value as positional. A lone "-" never gets here: the size test above makes it
            // positional.
            if (!takeOption(request, arguments, at)) {
                return std::nullopt;
            }
        } else {
            positional.push_back(argument);
        }
    }
    // One test covers a wrong number of arguments and an unknown mode, and it guards the accesses
    // to positional[1] and positional[2] below.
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
    // Cleared first so that the reason reported on failure comes from this write and not from an
    // earlier one.
    ClearWriteError();
    // The flush must come before the stream is tested: a full disk or closed pipe may show only
    // when the buffer is written out.
    out << text << std::flush;
    return out ? exitDone : outputFailed(err, "sur la sortie standard", LastWriteError());
}

// The store of the pair's memory for the run, nullptr when told not to use it. The pair is forgotten first
// when told to, and nothing is returned when it could not be. A dry run forgets nothing: it goes without
// the memory, as the run after forgetting would.
std::optional<PairStore*> memoryOfPair(const Request& request, const std::function<PairStore&(bool)>& makeStore,
                                       std::ostream& err)
{
    // The two flags are independent. --forget-pair with --no-state forgets the pair, then returns
    // nullptr so the run goes without memory; --forget-pair with --dry-run makes both false, and
    // no store is even asked for.
    const bool forgetNow = request.forgetPair && !request.dryRun;
    const bool readMemory = request.keepState && !(request.forgetPair && request.dryRun);
    if (!makeStore || (!forgetNow && !readMemory)) {
        return nullptr;
    }
    // Forgetting needs a store that can be written, and gets one: forgetNow is false in a dry run,
    // so the argument is then false too.
    PairStore& store = makeStore(request.dryRun);
    if (forgetNow) {
        try {
            ForgetPair(store, request.folderA, request.folderB);
        } catch (const std::exception& error) {
            err << "Impossible d'oublier la paire : " << error.what() << std::endl;
            // Empty, unlike nullptr, stops RunCli. Going on would run with the very memory the
            // user asked to drop.
            return std::nullopt;
        }
    }
    return readMemory ? &store : nullptr;
}

// The rules the run leaves files out by; none when they cannot be read or understood, which is said.
std::optional<ExclusionRules> exclusionsFor(const Request& request, std::ostream& err)
{
    try {
        // --no-exclusions only replaces the pair's own rules with an empty set; the rules given on
        // the command line are still added below.
        ExclusionRules rules =
            request.pairExclusions ? PairExclusions(request.folderA, request.folderB) : ExclusionRules();
        for (const AddedRules& added : request.addedRules) {
            // Standard input is handed over for a source of "-". The source goes with the text so
            // that a rule can be traced to where it was given.
            rules.add(added.isFile ? ReadRulesFile(added.source, std::cin) : added.text, added.source,
                      SystemRuleSyntax());
        }
        return rules;
    } catch (const std::exception& error) {
        err << error.what() << std::endl;
        return std::nullopt;
    }
}

} // namespace

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress,
           const std::function<PairStore&(bool readOnly)>& makeStore)
{
    // Recognised only as the sole argument. In "--dry-run --help" it reaches takeOption, which
    // does not know it, and the usage is printed with exitNothingDone.
    if (arguments.size() == 1 && arguments[0] == "--help") {
        return print(std::string(usage) + '\n' + help + systemHelp, out, err);
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        return print("dossaro-cli " DOSSARO_VERSION "\n", out, err);
    }
    // An empty result means the arguments are not an exclusion command and go on to parse.
    if (const std::optional<int> status = RunExclusionCommand(arguments, std::cin, out, err)) {
        return *status;
    }
    const auto request = parse(arguments);
    if (!request) {
        err << usage << "Essayez « dossaro-cli --help ».\n";
        return exitNothingDone;
    }
    // Without this test memoryOfPair would return nullptr for want of a store, and the run would
    // go ahead with the request to forget silently ignored.
    if (request->forgetPair && !makeStore) {
        err << "dossaro-cli : la mémoire des paires n'est pas gardée sur ce système, --forget-pair n'a rien à "
               "oublier.\n";
        return exitNothingDone;
    }
    // Comes before memoryOfPair, so a rule that cannot be read ends the call before --forget-pair
    // has erased anything.
    std::optional<ExclusionRules> exclusions = exclusionsFor(*request, err);
    if (!exclusions) {
        return exitNothingDone;
    }
    const std::optional<PairStore*> memory = memoryOfPair(*request, makeStore, err);
    // Tests the optional, not the pointer in it: a nullptr inside is a valid answer and means a
    // run without memory.
    if (!memory) {
        return exitNothingDone;
    }
    // Declared before the assembly that uses it, so it is destroyed after it.
    CliUserInterface ui(out, err, showProgress, request->journalFormat);
    RunAssembly run(ui, {.dryRun = request->dryRun, .keepReplacedVersions = request->keepReplacedVersions}, *memory);
    SyncEngine& engine = run.engine();
    engine.setExclusions(std::move(*exclusions));
    // Set before the run starts, so that a journal that can no longer be written stops the engine
    // instead of letting it change files unrecorded.
    ui.whenOutputFails([&engine] { engine.requestStop(); });
    const StopOnSignals signals(engine);
    const RunOutcome outcome = engine.SyncFolders(request->mode, request->folderA, request->folderB);
    int exitStatus = ReportOutcome(outcome, err);
    if (ui.outputFailure()) {
        exitStatus = outputFailed(err, "le journal", *ui.outputFailure());
    }
    // A signal wins over both other statuses, though their messages have been printed by then:
    // SIGINT, number 2, gives 130 and SIGTERM, number 15, gives 143.
    return signals.received() != 0 ? 128 + signals.received() : exitStatus;
}

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Has to outlive the inner call, which keeps a pointer to the store obtained here until its
    // run ends.
    PairStores stores;
    return RunCli(arguments, out, err, showProgress,
                  [&stores](bool readOnly) -> PairStore& { return stores.forRun(readOnly); });
}
