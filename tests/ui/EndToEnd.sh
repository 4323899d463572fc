#!/usr/bin/env bash
# Drives the real program as a person would, on the X display it is given: chooses folder A with the
# mouse and the keyboard in the left tree and folder B with the keyboard in the right one, presses
# "Mettre à jour B ( A -> B )", then checks the copied files and the journal window, and keeps a
# screenshot; then closes the journal with "OK" and keeps one of the main window alone, which the
# centred journal otherwise covers in part. Usage: EndToEnd.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail
program=$1
screenshots=$2

# Under /tmp, so the folders are two levels below the tree's root, which opens expanded.
work=$(mktemp -d /tmp/dossaroe2e.XXXXXX)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/alpha/photos 2001" "$work/beta"
echo un >"$work/alpha/photos 2001/été.jpg"
echo deux >"$work/alpha/b.txt"

# Keeps the whole screen as NAME.png, end-to-end.png by default.
screenshot() {
    mkdir -p "$screenshots"
    import -window root "$screenshots/${1:-end-to-end}.png"
    echo "screenshot: $screenshots/${1:-end-to-end}.png"
}

fail() {
    echo "FAIL: $*" >&2
    screenshot
    exit 1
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

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dossaro$' | head -n 1) ||
    fail "the main window did not appear"
sleep 2
xdotool windowfocus --sync "$main"

# A click on the root of the left tree gives it the focus.
xdotool mousemove --window "$main" 50 72 click 1
chooseFolder alpha
xdotool key Tab Home
chooseFolder beta
# Button3 sits at 464,416 and is 185 x 25.
xdotool mousemove --window "$main" 556 428 click 1

journal=
for _ in $(seq 150); do
    journal=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$main" | head -n 1 || true)
    [ -z "$journal" ] || break
    sleep 0.2
done
[ -n "$journal" ] || fail "the journal window did not appear"
title=$(xdotool getwindowname "$journal")
[ "$title" = Journal ] || fail "the journal window is titled '$title'"
for file in "photos 2001/été.jpg" b.txt; do
    for _ in $(seq 50); do
        cmp -s "$work/alpha/$file" "$work/beta/$file" && break
        sleep 0.2
    done
    cmp "$work/alpha/$file" "$work/beta/$file" || fail "$file was not copied into B"
done
[ "$(find "$work/alpha" -type f | wc -l)" -eq 2 ] || fail "something was written into A"

sleep 1
screenshot

# The journal's OK sits at 200,328 and is 75 x 25.
xdotool mousemove --window "$journal" 237 340 click 1
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$pid" | grep -qx "$journal" || break
    sleep 0.2
done
xdotool search --onlyvisible --pid "$pid" | grep -qx "$journal" && fail "OK did not close the journal"
sleep 1
screenshot end-to-end-main
