#!/usr/bin/env bash
# Replays a generated history into A, twenty commits, while B is edited as a second computer would, with
# one-way runs of either direction between synchronisations. A model of what both sides last agreed on
# says which files each run must tell in conflict: every file changed on both sides since then, and no
# other. Usage: ConflictHistory.sh DOSSARO_CLI
set -euo pipefail

cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
A=$work/A
B=$work/B
RANDOM=26

files=()
for folder in src lib docs; do
    mkdir -p "$A/$folder"
    for n in 0 1 2 3 4; do
        files+=("$folder/${folder}_$n.txt")
    done
done
clock=$(($(date +%s) - 1000000))
declare -A timeA timeB changedA changedB
for file in "${files[@]}"; do
    echo "first version of $file" >"$A/$file"
    touch -d "@$clock" "$A/$file"
    timeA[$file]=$clock timeB[$file]=$clock changedA[$file]=0 changedB[$file]=0
done
"$cli" sync "$A" "$B" >/dev/null

# Each edit appends its own line, ten seconds after the one before: no two edits share a two-second step.
edit() {
    local side=$1 file=$2 root
    root=$([[ $side == A ]] && echo "$A" || echo "$B")
    clock=$((clock + 10))
    echo "$3" >>"$root/$file"
    touch -d "@$clock" "$root/$file"
    if [[ $side == A ]]; then timeA[$file]=$clock changedA[$file]=1; else timeB[$file]=$clock changedB[$file]=1; fi
}

# What a run of MODE must tell, into `expected`, and what it leaves agreed, by the rules: the newer side is
# copied. Not in a subshell: the model lives on.
expect() {
    local mode=$1 file
    expected=()
    for file in "${files[@]}"; do
        local a=${timeA[$file]} b=${timeB[$file]}
        if ((changedA[$file] && changedB[$file])); then
            expected+=("$file")
        fi
        if [[ $a -gt $b && $mode != b2a ]]; then
            timeB[$file]=$a changedA[$file]=0 changedB[$file]=0
        elif [[ $b -gt $a && $mode != a2b ]]; then
            timeA[$file]=$b changedA[$file]=0 changedB[$file]=0
        fi
    done
}

failures=0
conflicts=0
run() {
    local mode=$1 told
    told=$("$cli" "$mode" "$A" "$B" | sed -n 's/^Conflit : le fichier \(.*\) a été modifié dans A et dans B .*/\1/p' | sort)
    expect "$mode"
    local wanted
    wanted=$(printf '%s\n' "${expected[@]}" | sed '/^$/d' | sort)
    if [[ $told != "$wanted" ]]; then
        echo "commit $commit, $mode: told [${told//$'\n'/ }], expected [${wanted//$'\n'/ }]" >&2
        failures=$((failures + 1))
    fi
    conflicts=$((conflicts + ${#expected[@]}))
}

# RANDOM only in this shell, never in a subshell, which would seed its own: the history is the same on
# every run.
pick() { picked=${files[RANDOM % ${#files[@]}]}; }

for ((commit = 1; commit <= 20; commit++)); do
    count=$((1 + RANDOM % 4))
    for ((edit = 0; edit < count; edit++)); do
        pick
        edit A "$picked" "commit $commit"
    done
    count=$((RANDOM % 4))
    for ((edit = 0; edit < count; edit++)); do
        pick
        edit B "$picked" "edited on B after commit $commit"
    done
    # Sometimes B is edited again after the commit, so that either side may be the newer.
    if ((RANDOM % 2)); then
        pick
        edit B "$picked" "edited on B again"
    fi
    case $((RANDOM % 4)) in
        0) run a2b ;;
        1) run b2a ;;
    esac
    if ((commit % 2 == 0)); then
        run sync
    fi
done
run sync

for file in "${files[@]}"; do
    if ! cmp -s "$A/$file" "$B/$file"; then
        echo "$file differs after the last synchronisation" >&2
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    exit 1
fi
echo "20 commits replayed: all $conflicts conflicts told, and no other"
