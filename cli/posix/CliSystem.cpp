/*
 * Gives the companion its POSIX help paragraphs and the RunCli that lets a run remember pairs.
 * That RunCli owns the PairStores and passes the longer overload a callback through which it can
 * ask for a store.
 */
#include "cli/CliSystem.h"
#include "cli/CliCommand.h"
#include "run/PairStores.h"

// Printed text, wrapped by hand, with the line breaks inside the literals. It restates rules kept
// in code, so both must change together: the statuses 0, 1 and 2 are those of ExitStatus.h, and
// 128 + N is what onStopSignal exits with, SIGINT being 2 and so giving 130.
const char* const systemHelp =
    "Mémoire de la paire : la taille et l'heure de la dernière version de chaque fichier sur laquelle\n"
    "les deux côtés se sont accordés sont gardées dans $XDG_STATE_HOME/dossaro/pairs/ (par défaut\n"
    "~/.local/state/dossaro/pairs/). Un fichier modifié des deux côtés depuis est un conflit, dit au\n"
    "journal à chaque synchronisation qui le rencontre : la version remplacée va dans la corbeille.\n"
    "Un dossier qui contenait des fichiers et qui est vide ou absent n'est pas rempli (un disque non\n"
    "branché ?) : s'il a été vidé exprès, --forget-pair.\n"
    "\n"
    "Anciennes versions : avant qu'un fichier soit remplacé, sa version précédente est mise dans la\n"
    "corbeille du système de fichiers qui le contient (norme freedesktop.org) : ~/.local/share/Trash\n"
    "(ou $XDG_DATA_HOME/Trash) sur le système de fichiers du dossier personnel, sinon .Trash/UID ou\n"
    ".Trash-UID à la racine de son point de montage. La corbeille du gestionnaire de fichiers les\n"
    "liste et les restaure ; en ligne de commande, « gio trash --restore trash:///NOM », ou remettre\n"
    "files/NOM à l'endroit que donne Path= dans info/NOM.trashinfo.\n"
    "\n"
    "Journal : chaque ligne est écrite sur la sortie standard, puis le bilan. Les mêmes lignes sont\n"
    "gardées dans $XDG_STATE_HOME/dossaro/journal/ (par défaut ~/.local/state/dossaro/journal/),\n"
    "un fichier par synchronisation nommé d'après son heure de début ; les 100 dernières sont gardées.\n"
    "\n"
    "Ctrl+C (SIGINT), SIGTERM ou SIGHUP arrêtent la synchronisation après le fichier en cours : ce qui\n"
    "est déjà copié est mis en place et noté au journal. Un second signal arrête tout de suite.\n"
    "\n"
    "Code de sortie : 0 tout est fait, 1 un fichier ou un dossier n'a pu être copié ou créé, la\n"
    "synchronisation a été interrompue ou le journal n'a pu être écrit, 2 rien n'a été fait (usage\n"
    "incorrect, dossier non choisi ou introuvable, dossier choisi dont le chemin passe par un lien non\n"
    "suivi, dossier vidé depuis la dernière synchronisation, heure d'un côté décalée), 128 + N arrêtée\n"
    "par le signal N (130 pour Ctrl+C).\n";

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Must outlive the call below, since the callback holds it by reference and returns references
    // obtained from it.
    PairStores stores;
    // The fifth argument selects the other overload, so this does not call itself. The explicit
    // return type matters: without it the lambda would return a PairStore by value.
    return RunCli(arguments, out, err, showProgress,
                  [&stores](bool readOnly) -> PairStore& { return stores.forRun(readOnly); });
}
