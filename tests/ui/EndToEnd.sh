#!/usr/bin/env bash
# Drives the real program as a person would, on the X display it is given: checks that its window has an
# icon and the class the menu entry DESKTOP_ENTRY (if set) names, chooses folder A with the
# keyboard in the left tree and folder B with the keyboard in the right one, presses
# "Mettre à jour B ( A -> B )", keeps a screenshot of the box that shows what the run would do, checks
# that nothing was written yet and answers it with Return ("Lancer"), then checks the copied files and
# the journal window (with a failure and a replaced version kept in the trash), and keeps a screenshot;
# then closes the journal with Escape and keeps one of the main window alone, which the
# centred journal otherwise covers in part. Then starts the program again on two folders given on its
# command line, a long run's worth, stops the run from the journal with "Arrêter", and checks that
# every file copied is whole and that the journal, copied to the clipboard, ends with "Arrêt demandé.".
# The journal and the main window are also kept each alone (window-journal.png, window-main.png), for
# software centres.
# Under a window manager (openbox) when there is one. The screenshots' names end with SUFFIX, if given.
# Usage: EndToEnd.sh PROGRAM SCREENSHOT_FOLDER [SUFFIX]
set -euo pipefail
program=$1
screenshots=$2
suffix=${3:-}

# Under /tmp, so the folders are two levels below the tree's root, which opens expanded.
work=$(mktemp -d /tmp/dossaroe2e.XXXXXX)
pid=
wm=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The folders chosen here are not remembered for the user, and the versions replaced go to a trash of
# the test's own, on the same file system.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$work/alpha/photos 2001" "$work/alpha/bloqué" "$work/beta"
echo un >"$work/alpha/photos 2001/été.jpg"
echo deux >"$work/alpha/b.txt"
echo trois >"$work/alpha/bloqué/c.txt"
# An older b.txt to replace (its version goes to the trash) and a file where a folder must go (a failure).
echo vieux >"$work/beta/b.txt"
touch -d 2000-01-01 "$work/beta/b.txt"
echo "un fichier" >"$work/beta/bloqué"

# Keeps the whole screen as NAME$suffix.png, end-to-end$suffix.png by default.
screenshot() {
    local file=$screenshots/${1:-end-to-end}$suffix.png
    mkdir -p "$screenshots"
    import -window root "$file"
    echo "screenshot: $file"
}

# Keeps the window WINDOW alone, frame and all, as NAME$suffix.png: the pictures software centres show.
windowShot() {
    local file=$screenshots/$1$suffix.png
    import -frame -window "$2" "$file"
    echo "screenshot: $file"
}

fail() {
    echo "FAIL: $*" >&2
    screenshot
    exit 1
}

# Sets box to the box that shows what the run of the command would do, once it shows.
waitForBox() {
    box=
    for _ in $(seq 150); do
        for window in $(xdotool search --onlyvisible --pid "$pid" | grep -vx "$main" || true); do
            [ "$(xdotool getwindowname "$window")" = "$1" ] && box=$window && return 0
        done
        sleep 0.2
    done
    fail "no box titled '$1' appeared"
}

# Answers the box with Return, "Lancer", and waits for it to go.
startFromBox() {
    xdotool windowfocus --sync "$box" key Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --pid "$pid" | grep -qx "$box" || return 0
        sleep 0.2
    done
    fail "Return did not close the box"
}

# Sets journal to the program's window that is not the main one, once it shows.
waitForJournal() {
    journal=
    for _ in $(seq 150); do
        journal=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$main" | head -n 1 || true)
        [ -z "$journal" ] || return 0
        sleep 0.2
    done
    fail "the journal window did not appear ${1:-}"
}

# Types a name for the tree's type-ahead search, then lets the search time out before the next one.
search() {
    xdotool type --delay 40 "$1"
    sleep 1
}

# Goes into the children of the expanded current folder, then to the one whose name starts so.
# The type-ahead search looks among the current folder's siblings only.
into() {
    xdotool key Right
    sleep 1
    xdotool key Right
    search "$1"
}

# From the root, which opens expanded: tmp, the work folder, then the given side.
chooseFolder() {
    xdotool key Right
    search tmp
    into "$(basename "$work")"
    into "$1"
}

if command -v openbox >/dev/null; then
    openbox &
    wm=$!
    # Windows mapped before it manages the screen would be left unframed.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dossaro$' | head -n 1) ||
    fail "the main window did not appear"
sleep 2
xdotool windowfocus --sync "$main"
# On X11 a task bar finds the menu entry by the window's class: the entry given in DESKTOP_ENTRY must name it.
if [ -n "${DESKTOP_ENTRY:-}" ]; then
    class=$(xprop -id "$main" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
    grep -qx "StartupWMClass=$class" "$DESKTOP_ENTRY" || fail "the window's class '$class' is not the menu entry's"
    # Read whole, not piped into grep -q: xprop, cut off mid-icon, would fail the pipe under pipefail.
    icon=$(xprop -id "$main" _NET_WM_ICON)
    [[ $icon == *Icon* ]] || fail "the window shows no icon"
fi

# The folder the program keeps as chosen for LETTER, as its settings file says.
chosen() {
    sed -n "s/^$1=@ByteArray(\(.*\))\$/\1/p" "$XDG_CONFIG_HOME/dossaro/Dossaro.conf" 2>/dev/null
}

# Whether LETTER's choice is FOLDER, once the settings file has caught up.
isChosen() {
    for _ in $(seq 20); do
        [ "$(chosen "$1")" = "$2" ] && return 0
        sleep 0.25
    done
    return 1
}

# The left tree comes first in the Tab order and has the focus: Home goes to its root. A loaded machine
# can lose a key and land elsewhere: each side is chosen again until it is the test's own folder, and the
# test never goes on with others, for a run between two wrong folders would write into one of them.
for attempt in 1 2 3; do
    xdotool key Home
    chooseFolder alpha
    isChosen A "$work/alpha" && break
done
isChosen A "$work/alpha" || fail "folder A could not be chosen with the keyboard: nothing was run"
xdotool key Tab
for attempt in 1 2 3; do
    xdotool key Home
    chooseFolder beta
    isChosen B "$work/beta" && break
done
isChosen B "$work/beta" || fail "folder B could not be chosen with the keyboard: nothing was run"
# "Mettre à jour B ( A -> B )" by its mnemonic: where the button stands depends on the font.
xdotool key alt+b

waitForBox "Mettre à jour B ( A -> B )"
[ "$(cat "$work/beta/b.txt")" = vieux ] && [ "$(find "$work/beta" -mindepth 1 | wc -l)" -eq 2 ] ||
    fail "something was written into B before Lancer"
sleep 1
screenshot end-to-end-confirmation
startFromBox

waitForJournal
title=$(xdotool getwindowname "$journal")
[ "$title" = Journal ] || fail "the journal window is titled '$title'"
for file in "photos 2001/été.jpg" b.txt; do
    for _ in $(seq 50); do
        cmp -s "$work/alpha/$file" "$work/beta/$file" && break
        sleep 0.2
    done
    cmp "$work/alpha/$file" "$work/beta/$file" || fail "$file was not copied into B"
done
[ "$(find "$work/alpha" -type f | wc -l)" -eq 3 ] || fail "something was written into A"
[ "$(cat "$work/beta/bloqué")" = "un fichier" ] || fail "the file where a folder should go was touched"
[ "$(cat "$work/data/Trash/files/b.txt")" = vieux ] || fail "the replaced b.txt is not in the trash"

sleep 1
screenshot
windowShot window-journal "$journal"

# Escape closes the journal once the run is over.
xdotool windowfocus --sync "$journal" key Escape
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$pid" | grep -qx "$journal" || break
    sleep 0.2
done
xdotool search --onlyvisible --pid "$pid" | grep -qx "$journal" && fail "Escape did not close the journal"
sleep 1
screenshot end-to-end-main
windowShot window-main "$main"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# A long run: 40,000 files of 4 KiB.
total=40000
mkdir -p "$work/long/A" "$work/long/B"
block=$(printf '%4096s' '')
for folder in $(seq 100 299); do
    mkdir "$work/long/A/$folder"
    for file in $(seq 100 299); do
        printf '%s' "$block" >"$work/long/A/$folder/$file"
    done
done
QT_QPA_PLATFORM=xcb "$program" "$work/long/A" "$work/long/B" &
pid=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dossaro$' | head -n 1) ||
    fail "the main window did not appear again"
sleep 2
xdotool windowfocus --sync "$main" key alt+b
waitForBox "Mettre à jour B ( A -> B )"
startFromBox
waitForJournal "for the long run"
for _ in $(seq 100); do
    [ "$(find "$work/long/B" -type f 2>/dev/null | wc -l)" -gt 0 ] && break
    sleep 0.1
done
# Stopped before the picture is taken: taking it can last as long as what is left of the run.
xdotool windowfocus --sync "$journal" key alt+a
screenshot end-to-end-running

# The journal, copied to the clipboard (a click in it, Ctrl+A, Ctrl+C), until it ends with the stop.
# The journal, copied to the clipboard (a click in it, Ctrl+A, Ctrl+C: folder, tab, line), until it ends with the stop.
for _ in $(seq 60); do
    sleep 0.5
    xdotool mousemove --window "$journal" 100 100 click 1 key ctrl+a ctrl+c
    last=$(xclip -o -selection clipboard 2>/dev/null | tail -n 1 | cut -f2- || true)
    [ "$last" = "Arrêt demandé." ] && break
done
[ "$last" = "Arrêt demandé." ] || fail "the journal ends with '$last', not with the stop"
sleep 1
screenshot end-to-end-stopped
copied=$(find "$work/long/B" -type f | wc -l)
[ "$copied" -lt "$total" ] || fail "the run went to its end: $copied files copied"
find "$work/long/B" -name '.dossaro-staging' | grep -q . && fail "a staged copy was left behind"
# Every source holds 4096 spaces: a whole copy has that size and nothing but spaces.
find "$work/long/B" -type f ! -size 4096c | grep . && fail "some copies are not whole"
[ "$(find "$work/long/B" -type f -exec cat {} + | tr -d ' ' | wc -c)" -eq 0 ] || fail "some copies hold other bytes"
echo "stopped after $copied of $total files, every one whole"
