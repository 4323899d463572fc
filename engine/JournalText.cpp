/*
 * Words in French what a run shows the user and writes in its journal, from the counts, letters,
 * paths and outcomes passed in. Nothing here keeps state or does input or output. The line
 * builders pass their pieces to joined, after VisibleText has written out control characters in
 * names, CountText has grouped digits and ByteSizeText has chosen a unit. StatusText,
 * RunHeadingText and RunSummaryText describe a whole run, while the functions that give a reason
 * return a bare clause for another line to enclose.
 */
#include "engine/JournalText.h"

#include <array>
#include <cstddef>

namespace {

// The parts are views, often of temporary strings or of a single char given as {&letter, 1}. They
// live until the end of the calling expression, so the text must be copied here and the list must
// not be kept.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

// Both texts must end in a full stop: copiedBeforeStop removes the last character of `interrupted`
// and cutByDrive overwrites it to carry the sentence on.
struct ModeTexts {
    std::string_view finished;
    std::string_view interrupted;
};

// The singular for one, the plural for more, as French has it.
std::string_view numbered(std::uint64_t count, std::string_view one, std::string_view many)
{
    // Zero takes the singular too: 0 and 1 give `one`, 2 gives `many`.
    return count > 1 ? many : one;
}

ModeTexts textsOf(SyncMode mode)
{
    switch (mode) {
    case UpdateBFromA:
        return {"Mise à jour de B terminée.", "Mise à jour de B interrompue."};
    case UpdateAFromB:
        return {"Mise à jour de A terminée.", "Mise à jour de A interrompue."};
    default:
        return {"Synchronisation terminée.", "Synchronisation interrompue."};
    }
}

// Opens the sentence shared by the three conflict lines. It stops after " ; ", so `outcome` has to
// go on in lower case and bring its own full stop.
std::string conflictLine(std::string_view path, std::initializer_list<std::string_view> outcome)
{
    return joined({"Conflit : le fichier ", VisibleText(path),
                   " a été modifié dans A et dans B depuis la dernière synchronisation ; "}) +
           joined(outcome);
}

// "Synchronisation interrompue." said with what its first pass did.
std::string copiedBeforeStop(const ModeTexts& texts, const RunOutcome& outcome)
{
    std::string text(texts.interrupted);
    // Drops the full stop so that the sentence can go on after a colon.
    text.pop_back();
    text.append(" :");
    for (const PassSummary& pass : outcome.passes) {
        if (pass.newFiles + pass.newerFiles > 0) {
            // The colon is still last only before the first pass that copied something, so later
            // ones are linked with " et ": "… : 3 fichier(s) copié(s) de A vers B et 2 fichier(s)
            // copié(s) de B vers A avant l'arrêt." Passes that copied nothing are passed over.
            text.append(text.back() == ':' ? " " : " et ")
                .append(CountText(pass.newFiles + pass.newerFiles))
                .append(" fichier(s) copié(s) de ")
                .append(1, pass.sourceLetter)
                .append(" vers ")
                .append(1, pass.targetLetter);
        }
    }
    return text + " avant l'arrêt.";
}

// To the nearest, half up, without adding to `value` (the largest sizes would overflow).
std::uint64_t rounded(std::uint64_t value, std::uint64_t divisor)
{
    // The remainder is compared with half the divisor: 1 450 by 100 is 14, remainder 50, which
    // gives 15. The divisors used here are powers of ten from 100 up, so their half is exact.
    return value / divisor + (value % divisor >= divisor / 2 ? 1 : 0);
}

// "Mise à jour de B interrompue : plus de place sur B, …": what a target's drive kept out.
std::string cutByDrive(const ModeTexts& texts, SyncMode mode, const DriveCut& cut)
{
    std::string text(texts.interrupted);
    // Turns the closing full stop into the space French puts before a colon; both endings below
    // begin with that colon.
    text.back() = ' ';
    if (cut.end == DriveEnd::Full) {
        return text + joined({": plus de place sur ",
                              {&cut.letter, 1},
                              ", ",
                              CountText(cut.files),
                              " fichiers (",
                              ByteSizeText(cut.bytes),
                              ") non copiés."});
    }
    // An update names its target already; a synchronisation says which side went.
    const std::string drive = mode == SynchroniseBoth ? joined({"lecteur de ", {&cut.letter, 1}}) : "lecteur";
    return text + joined({": ", drive, " débranché, ", CountText(cut.files), " fichiers non copiés."});
}

// The summary's lines of what a run left out without a failure each, where it left out anything.
std::string leftOutSummary(const RunOutcome& outcome)
{
    // Both counts are added up over the passes, and a count of zero gets no line, so a run that
    // left nothing out adds nothing to the summary.
    std::size_t hidden = 0;
    std::size_t heldBack = 0;
    for (const PassSummary& pass : outcome.passes) {
        hidden += pass.hiddenFolders;
        heldBack += pass.heldBackFiles;
    }
    std::string text;
    if (hidden > 0) {
        text.append(joined({"Dossiers cachés non copiés : ", std::to_string(hidden), "\n"}));
    }
    if (heldBack > 0) {
        text.append(joined({"Fichiers non copiés faute de dossier : ", std::to_string(heldBack), "\n"}));
    }
    return text;
}

} // namespace

std::string CountText(std::uint64_t count)
{
    std::string digits = std::to_string(count);
    // Goes from the right, so the bytes inserted never shift a position still to come: 1234567 is
    // split at 4, then at 1. The index is signed because it falls to zero or below at the end, and
    // stopping at zero keeps "100" free of a leading separator.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), "\u202F");
    }
    return digits;
}

std::string ByteSizeText(std::uint64_t bytes)
{
    if (bytes < 1000) {
        return std::to_string(bytes) + " octets";
    }
    constexpr std::array<std::string_view, 5> units = {" ko", " Mo", " Go", " To", " Po"};
    std::uint64_t unit = 1000;
    // No condition is needed: the last unit always returns, either with a decimal or through the
    // test on units.size(). By then unit is 10^15, which still fits in 64 bits.
    for (std::size_t index = 0;; ++index, unit *= 1000) {
        // Works in tenths of the unit to avoid floating point: 1 500 octets give 15, written "1,5
        // ko". From 9 950 octets the tenths round to 100, so the decimal is dropped and the size
        // reads "10 ko".
        const std::uint64_t tenths = rounded(bytes, unit / 10);
        if (tenths < 100) {
            return joined({std::to_string(tenths / 10), ",", std::to_string(tenths % 10), units[index]});
        }
        // Rounded to the unit, 999 999 octets would read "1 000 ko": the next unit says it better.
        const std::uint64_t whole = rounded(bytes, unit);
        // With 999 999 octets, whole is 1 000 for ko, so the loop goes on to Mo, where the tenths
        // round to 10 and give "1,0 Mo". The last unit has no next one and takes any number,
        // grouped by CountText.
        if (whole < 1000 || index + 1 == units.size()) {
            return CountText(whole) + std::string(units[index]);
        }
    }
}

// The result holds no control character, so passing a text through twice changes nothing more. A
// backslash already in the name is not doubled: the result is for reading, not for finding the
// file again.
std::string VisibleText(std::string_view text)
{
    std::string visible;
    visible.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes of accented letters are negative and would fail the test
        // against 0x20. The cast keeps them, and also keeps the digit indexes below from going
        // negative.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            visible.push_back(c);
        } else if (c == '\n') {
            visible.append("\\n");
        } else if (c == '\t') {
            visible.append("\\t");
        } else if (c == '\r') {
            visible.append("\\r");
        } else {
            constexpr char digits[] = "0123456789ABCDEF";
            // High half first, then the low one: byte 0x1B gives digits 1 and B, written \x1B.
            visible.append("\\x").push_back(digits[byte >> 4]);
            visible.push_back(digits[byte & 0xF]);
        }
    }
    return visible;
}

std::string FolderNotChosenText(char folderLetter)
{
    return joined({"Répertoire ", {&folderLetter, 1}, " non choisi."});
}

std::string MissingFolderText(char folderLetter, std::string_view path)
{
    return joined({"Répertoire ", {&folderLetter, 1}, " introuvable : ", VisibleText(path)});
}

// `path` is shown only for the three kinds of overlap named here; any other value gives an empty
// text, so a caller can tell that there is nothing to say.
std::string OverlapText(FolderOverlap overlap, std::string_view path)
{
    switch (overlap) {
    case FolderOverlap::SameFolder:
        return joined({"A et B sont le même répertoire : ", VisibleText(path)});
    case FolderOverlap::BInsideA:
        return joined({"B est à l'intérieur de A : ", VisibleText(path)});
    case FolderOverlap::AInsideB:
        return joined({"A est à l'intérieur de B : ", VisibleText(path)});
    default:
        return {};
    }
}

std::string FolderCreatedLine(std::string_view folder)
{
    return joined({"Répertoire ", VisibleText(folder), " créé."});
}

// `reason` goes in as given and the line adds the full stop, so it should be a clause without one.
// The same holds for the other lines that end with a reason.
std::string FolderFailedLine(std::string_view folder, std::string_view reason)
{
    return joined({"Échec de la création du répertoire ", VisibleText(folder), " : ", reason, "."});
}

std::string FolderOpenFailedLine(std::string_view folder, std::string_view reason)
{
    return joined({"Échec de l'ouverture du répertoire ", VisibleText(folder), " : ", reason, "."});
}

std::string NoSpaceLine(char targetLetter, std::size_t files, std::uint64_t bytes)
{
    return joined({"Plus de place sur ",
                   {&targetLetter, 1},
                   " : ",
                   CountText(files),
                   " fichiers (",
                   ByteSizeText(bytes),
                   ") n'ont pas été copiés."});
}

std::string DriveGoneLine(char targetLetter, std::size_t files)
{
    return joined({"Le lecteur de ",
                   {&targetLetter, 1},
                   " n'est plus accessible : ",
                   CountText(files),
                   " fichiers n'ont pas été copiés."});
}

std::string FileCopiedLine(std::string_view path, char targetLetter)
{
    return joined({"Fichier ", VisibleText(path), " copié dans ", {&targetLetter, 1}, " car il n'existait pas."});
}

std::string FileUpdatedLine(std::string_view path, char targetLetter, char sourceLetter)
{
    return joined({"Fichier ",
                   VisibleText(path),
                   " mis à jour dans ",
                   {&targetLetter, 1},
                   " car était plus récent dans ",
                   {&sourceLetter, 1},
                   "."});
}

std::string CopyFailedLine(std::string_view path, char targetLetter, std::string_view reason)
{
    return joined(
        {"Échec de la copie du fichier ", VisibleText(path), " dans ", {&targetLetter, 1}, " : ", reason, "."});
}

std::string RunErrorLine(std::string_view message)
{
    return joined({"Erreur : ", VisibleText(message)});
}

std::string StopRequestedLine()
{
    return "Arrêt demandé.";
}

// Each clause is written to stand after the colon of CopyFailedLine, hence the small first letter
// and the lack of a full stop.
std::string RefusalReason(const CopyRefused& refusal)
{
    switch (refusal.reason()) {
    case CopyRefused::Reason::TargetChanged:
        return "le fichier a été modifié pendant la synchronisation";
    case CopyRefused::Reason::SourceChanged:
        return "le fichier source a été modifié pendant la copie";
    case CopyRefused::Reason::LastWriteNotKept:
        return "la date de dernière modification n'a pas pu être reportée";
    case CopyRefused::Reason::StagedCopyReplaced:
        return "la copie préparée a été remplacée par une autre";
    case CopyRefused::Reason::VersionNotKept:
        // Leaves the switch for the one reason whose text also needs the refusal's detail.
        break;
    }
    return joined({"impossible de conserver l'ancienne version (", refusal.detail(), ")"});
}

std::string FolderReadFailedLine(std::string_view folder, std::string_view reason)
{
    return joined({"Échec de la lecture du répertoire ", VisibleText(folder), " : ", reason, "."});
}

std::string FolderInUseText(char folderLetter, std::string_view path)
{
    return joined(
        {"Répertoire ", {&folderLetter, 1}, " déjà utilisé par une autre synchronisation : ", VisibleText(path)});
}

std::string RunNotRegisteredText(std::string_view reason)
{
    return joined({"Impossible d'enregistrer la synchronisation : ", reason, "."});
}

// The order of the tests decides which cause is told when several hold: a clock shift after
// something was written, then a drive that cut the run, then the bare "interrompue". An
// interrupted run returns before failures and conflicts are looked at, so they appear only after a
// finished one: "Synchronisation terminée. 2 échec(s), voir le journal. 1 conflit(s)."
std::string StatusText(SyncMode mode, const RunOutcome& outcome)
{
    const ModeTexts texts = textsOf(mode);
    // A shift found in a later pass stops a run whose earlier pass may have copied files already;
    // the bare text would not let the user know.
    if (outcome.interrupted && outcome.clockShifted && outcome.wroteAnything()) {
        return copiedBeforeStop(texts, outcome);
    }
    if (outcome.interrupted && outcome.driveCut) {
        return cutByDrive(texts, mode, *outcome.driveCut);
    }
    if (outcome.interrupted) {
        return std::string(texts.interrupted);
    }
    std::string text(texts.finished);
    if (outcome.failures > 0) {
        text.append(" ").append(CountText(outcome.failures)).append(" échec(s), voir le journal.");
    }
    if (outcome.conflicts > 0) {
        text.append(" ").append(CountText(outcome.conflicts)).append(" conflit(s).");
    }
    return text;
}

std::string RunHeadingText(SyncMode mode, std::string_view folderA, std::string_view folderB, std::string_view when,
                           std::string_view user)
{
    const std::string_view modeName = mode == UpdateBFromA   ? "mise à jour de B d'après A"
                                      : mode == UpdateAFromB ? "mise à jour de A d'après B"
                                                             : "synchronisation de A et de B";
    // Folders and user go through VisibleText so that a line break in one of them cannot add a
    // line to a heading that has one value per line.
    return joined({"Début : ", when, "\nMode : ", modeName, "\nA : ", VisibleText(folderA),
                   "\nB : ", VisibleText(folderB), "\nUtilisateur : ", VisibleText(user), "\n"});
}

std::string RunSummaryText(const RunOutcome& outcome)
{
    std::size_t copied = 0;
    std::uint64_t bytes = 0;
    for (const PassSummary& pass : outcome.passes) {
        // New files and files that replaced an older version count alike as copied; replacements
        // are also told apart on their own line below.
        copied += pass.newFiles + pass.newerFiles;
        bytes += pass.bytes;
    }
    // Counts are written as plain digits here, without the separators of CountText, unlike in the
    // sentences shown to the user.
    std::string text =
        joined({"Fichiers copiés : ", std::to_string(copied), "\nOctets copiés : ", std::to_string(bytes),
                "\nÉchecs : ", std::to_string(outcome.failures), "\nConflits : ", std::to_string(outcome.conflicts),
                "\nVersions remplacées : ", std::to_string(outcome.replacements()), "\n"});
    for (const std::string& folder : outcome.versionsFolders) {
        text.append(joined({"Versions gardées dans : ", VisibleText(folder), "\n"}));
    }
    return text + leftOutSummary(outcome);
}

std::string JournalFolderText(const JournalLine& line, char separator)
{
    // A side of 0 marks a line about the whole run. Otherwise an empty folder gives the side and
    // the separator alone, such as "B/", for the chosen folder itself.
    return line.side == 0 ? std::string() : joined({{&line.side, 1}, {&separator, 1}, VisibleText(line.folder)});
}

std::string LinkNotFollowedLine(std::string_view path)
{
    return joined({"Lien symbolique non suivi : ", VisibleText(path), " (", LinkNotFollowedReason(), ")."});
}

std::string LinkNotFollowedReason()
{
    return "un autre utilisateur a pu le placer ou choisir où il mène";
}

std::string HiddenFolderLine(std::string_view name, Tense tense)
{
    return joined({tense == Tense::Done ? "Dossier caché non copié : " : "Dossier caché qui ne sera pas copié : ",
                   VisibleText(name)});
}

// Both halves must follow the same count, since noun, verb and pronoun all agree: 1 gives "1
// dossier caché de A ne sera pas copié (le journal dira lequel)."
std::string HiddenFoldersText(std::size_t folders, char sourceLetter)
{
    return joined({CountText(folders),
                   numbered(folders, " dossier caché de ", " dossiers cachés de "),
                   {&sourceLetter, 1},
                   numbered(folders, " ne sera pas copié (le journal dira lequel).",
                            " ne seront pas copiés (le journal dira lesquels).")});
}

std::string HeldBackLine(std::size_t files, std::uint64_t bytes, char targetLetter, Tense tense)
{
    const bool done = tense == Tense::Done;
    // Tense and number are chosen together because they change the verb in four ways. One file of
    // 1 500 octets, done, for B reads "1 fichier (1,5 ko) n'a pas été copié : son dossier sur B
    // n'a pu être ni ouvert ni créé."
    const std::string_view notCopied =
        done ? numbered(files, " n'a pas été copié : ", " n'ont pas été copiés : ")
             : numbered(files, " ne pourra pas être copié : ", " ne pourront pas être copiés : ");
    return joined({CountText(files),
                   numbered(files, " fichier (", " fichiers ("),
                   ByteSizeText(bytes),
                   ")",
                   notCopied,
                   numbered(files, "son dossier sur ", "leur dossier sur "),
                   {&targetLetter, 1},
                   done ? " n'a pu être ni ouvert ni créé." : " ne peut être ni ouvert ni créé."});
}

std::string DanglingLinkLine(std::string_view path)
{
    return joined({"Lien symbolique sans cible : ", VisibleText(path)});
}

std::string ExcludedByRulesLine(std::size_t folders, std::size_t files)
{
    // Each count agrees with its own noun, by the same limit as numbered: 0 and 1 stay singular.
    return joined({"Exclus par les règles : ", CountText(folders), folders > 1 ? " dossiers, " : " dossier, ",
                   CountText(files), files > 1 ? " fichiers." : " fichier."});
}

std::string ExcludedByRuleLine(bool isFolder, std::string_view path, std::string_view rule, std::string_view source,
                               std::size_t line)
{
    // The rule and its source are passed through VisibleText like the path, so that none of the
    // three can break the line.
    return joined({isFolder ? "Dossier " : "Fichier ", VisibleText(path), " exclu par la règle « ", VisibleText(rule),
                   " » (", VisibleText(source), ", ligne ", std::to_string(line), ")."});
}

std::string VersionsFolderLine(std::string_view folder)
{
    return joined({"Versions remplacées gardées dans ", VisibleText(folder), " (ce lecteur n'a pas de corbeille)."});
}

std::string ConflictLine(std::string_view path, char replacedLetter, Tense tense)
{
    return conflictLine(path, {"la version de ",
                               {&replacedLetter, 1},
                               tense == Tense::Done ? " est dans la corbeille." : " ira dans la corbeille."});
}

std::string ConflictNotCopiedLine(std::string_view path, char notCopiedLetter, Tense tense)
{
    // Gives the other side's letter: the sum of both less 'B' leaves 'A', and the reverse. It
    // holds only for 'A' and 'B'. The result is kept in a variable because the view below needs an
    // address to point to.
    const char keptLetter = static_cast<char>('A' + 'B' - notCopiedLetter);
    return conflictLine(path, {"la version de ",
                               {&notCopiedLetter, 1},
                               tense == Tense::Done ? " n'a pas été copiée" : " ne sera pas copiée",
                               " car celle de ",
                               {&keptLetter, 1},
                               " est plus récente."});
}

std::string ConflictSameMomentLine(std::string_view path, Tense tense)
{
    // Names no side, since with equal dates neither version is the newer one; the sentence ends by
    // asking the user to modify the version to keep.
    return conflictLine(path,
                        {tense == Tense::Done ? "aucune version n'a été remplacée" : "aucune version ne sera remplacée",
                         " car les deux datent du même instant ; modifiez celle à garder."});
}

std::string EmptiedFolderText(char folderLetter, std::size_t filesAtLastRun, std::string_view path)
{
    return joined({"Répertoire ",
                   {&folderLetter, 1},
                   " vide alors qu'il contenait ",
                   CountText(filesAtLastRun),
                   " fichiers à la dernière synchronisation : ",
                   VisibleText(path)});
}

std::string ClockShiftLine(char folderLetter, std::size_t files, std::int64_t seconds)
{
    // The sign is taken off for the amount and only picks the word further down. For -5 430
    // seconds, minutes is 90 and rest is 30, which reads "1 h 30 min 30 s" and "plus anciens".
    const std::int64_t minutes = (seconds < 0 ? -seconds : seconds) / 60;
    const std::int64_t rest = (seconds < 0 ? -seconds : seconds) % 60;
    std::string amount = std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
    // Seconds are told only when there are some, so a shift of exactly one hour reads "1 h 0 min".
    if (rest != 0) {
        amount += " " + std::to_string(rest) + " s";
    }
    return joined({"Synchronisation arrêtée avant toute copie depuis ",
                   {&folderLetter, 1},
                   " : les ",
                   CountText(files),
                   " fichiers de ",
                   {&folderLetter, 1},
                   " semblent tous ",
                   seconds > 0 ? "plus récents" : "plus anciens",
                   " de ",
                   amount,
                   " qu'à la dernière synchronisation (changement d'heure ou de fuseau)."});
}

std::string MemorySetAsideLine(std::string_view problem, std::string_view setAsideAt)
{
    return joined({"Mémoire de la paire illisible, mise de côté (", VisibleText(problem),
                   ") : ", VisibleText(setAsideAt), " ; cette synchronisation se fait sans elle."});
}

std::string MemoryNotSavedLine(std::string_view reason)
{
    return joined({"Mémoire de la paire non enregistrée : ", VisibleText(reason), "."});
}

std::string MemoryNotUsedLine(std::string_view reason)
{
    return joined(
        {"Mémoire de la paire non utilisée (", VisibleText(reason), ") ; cette synchronisation se fait sans elle."});
}

std::string JournalNotKeptLine(std::string_view reason)
{
    return joined({"Journal de cette synchronisation non gardé : ", VisibleText(reason), "."});
}

std::string CaseAssumedLine(char targetLetter)
{
    return joined({"Le lecteur de ",
                   {&targetLetter, 1},
                   " n'a pu dire s'il distingue les majuscules des minuscules ; on le suppose insensible à la casse."});
}

// Like ImpossibleNameReason, a clause without a full stop, since CopyFailedLine adds its own after
// the reason.
std::string CaseTwinReason()
{
    return "un autre fichier porte déjà ce nom à la casse près";
}

std::string ImpossibleNameReason(char targetLetter, std::string_view detail)
{
    return joined({"nom impossible sur ", {&targetLetter, 1}, " (", detail, ")"});
}
