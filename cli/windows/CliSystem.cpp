/*
 * Gives the companion its Windows help paragraphs and a RunCli that works without any memory of
 * pairs. The latter only forwards its arguments to the longer overload.
 */
#include "cli/CliSystem.h"
#include "cli/CliCommand.h"

// The counterpart of the POSIX text, to be kept in step with what the Windows code does. The stop
// statuses follow from 128 + signal in onConsoleEvent: SIGINT is 2 and gives 130, SIGBREAK is 21
// and gives 149.
const char* const systemHelp =
    "Mémoire de la paire : elle n'est pas gardée sous Windows. Chaque synchronisation compare les deux\n"
    "dossiers comme la première fois ; --no-state est accepté et ne change rien, --forget-pair est\n"
    "refusé.\n"
    "\n"
    "Anciennes versions : avant qu'un fichier soit remplacé, sa version précédente est mise dans la\n"
    "Corbeille du lecteur qui le contient ; l'Explorateur la liste et la restaure (clic droit,\n"
    "Restaurer). Sur un lecteur sans Corbeille (clé USB, partage réseau), elle est gardée dans le\n"
    "dossier .dossaro-versions\\ à la racine du dossier cible, un sous-dossier par synchronisation.\n"
    "\n"
    "Journal : chaque ligne est écrite sur la sortie standard, puis le bilan. Les mêmes lignes sont\n"
    "gardées dans %LOCALAPPDATA%\\Dossaro\\journal\\, un fichier par synchronisation nommé d'après son\n"
    "heure de début ; les 100 dernières sont gardées.\n"
    "\n"
    "Ctrl+C ou Ctrl+Break arrêtent la synchronisation après le fichier en cours : ce qui est déjà\n"
    "copié est mis en place et noté au journal. Un second Ctrl+C ou Ctrl+Break arrête tout de suite.\n"
    "\n"
    "Code de sortie : 0 tout est fait, 1 un fichier ou un dossier n'a pu être copié ou créé, la\n"
    "synchronisation a été interrompue ou le journal n'a pu être écrit, 2 rien n'a été fait (usage\n"
    "incorrect, dossier non choisi ou introuvable, heure d'un côté décalée), 130 arrêtée par Ctrl+C,\n"
    "149 par Ctrl+Break.\n";

// Without SQLite for Windows, the companion keeps no memory of pairs there.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    // The empty last argument stands where the POSIX side passes its callback for a pair store. It
    // also selects the five-argument overload, so this is no recursion.
    return RunCli(arguments, out, err, showProgress, {});
}
