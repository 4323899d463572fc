#!/usr/bin/env bash
# Prints the longest functions of the engine (or of the folders given), longest first: lines from the opening
# brace to the closing one. It only prints: what is too long is a reviewer's call, not the build's.
# The code is as clang-format writes it: a function's braces stand alone at the start of their lines.
# The list is cut by a reader of the whole of it: head would leave sort to die of SIGPIPE, which pipefail
# reports as a failure once the engine lists more than a pipe holds.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${LONGEST_COUNT:-10}
folders=("${@:-engine}")

find "${folders[@]}" -name '*.cpp' -print0 | sort -z | xargs -0 awk '
    FNR == 1 { signature = "" }
    /^[A-Za-z_~].*[)]( const)?( noexcept)?( override)?$/ || /^[A-Za-z_~].*[(,]$/ {
        if (signature == "" || previous ~ /^$|^}|;$/) { signature = $0; at = FNR }
    }
    /^\{$/ { start = FNR; name = signature; from = at }
    /^\}$/ && start {
        printf "%5d  %s:%d  %s\n", FNR - start + 1, FILENAME, from, name
        start = 0; signature = ""
    }
    { previous = $0 }
' | sort -rn | awk -v count="$count" 'NR <= count'
