#!/usr/bin/env bash
# Keeps the manual pages and the companion's bash completion true to the programs.
# Usage: ManualsAndCompletion.sh options COMPANION WINDOWS COMPANION_PAGE.scd WINDOWS_PAGE.scd COMPLETION
#        ManualsAndCompletion.sh completion COMPLETION
#        ManualsAndCompletion.sh render VERSION [PAGE.1.gz...]
set -euo pipefail
export LC_ALL=C.UTF-8
failures=0

fail() {
    echo "ÉCHEC : $*" >&2
    failures=$((failures + 1))
}

# The options the "Options :" block of --help lists, one a line, sorted (a repeated one stays twice).
help_options() {
    "$1" --help | sed -n '/^Options :$/,/^$/p' | grep -o -- '^  -[^ ]*\(, -[^ ]*\)*' | grep -o -- '-[-a-z]*' | sort
}

# The options the page's OPTIONS section describes: each entry names them in bold on a line of its own,
# its description indented below.
page_options() {
    sed -n '/^# OPTIONS$/,/^# [^O]/p' "$1" | awk '/^\t/ && previous ~ /^\*-/ { print previous } { previous = $0 }' |
        grep -o -- '\*-[-a-z]*\*' | tr -d '*' | sort
}

# What the completion offers as the command's whole words are given, the last one being typed; sorted.
# An option with its value ("--journal-format=tsv") is offered whole.
completions() {
    local script=$1
    shift
    (
        # shellcheck source=/dev/null
        source "$script"
        local registration function
        registration=$(complete -p dossaro-cli) || exit 1
        function=${registration#*-F }
        function=${function%% *}
        COMP_WORDS=(dossaro-cli "$@")
        COMP_CWORD=$#
        COMPREPLY=()
        "$function"
        printf '%s\n' "${COMPREPLY[@]}"
    ) | sed '/^$/d' | sort
}

same_options() {
    local what=$1 expected=$2 found=$3
    if [ "$expected" != "$found" ]; then
        fail "$what : attendu [${expected//$'\n'/ }], trouvé [${found//$'\n'/ }]"
    fi
}

check_options() {
    local program=$1 page=$2 completion=${3:-}
    local offered
    offered=$(help_options "$program") || true
    [ -n "$offered" ] || fail "$program --help ne liste aucune option"
    same_options "options de $page" "$offered" "$(page_options "$page")"
    if [ -n "$completion" ]; then
        same_options "options complétées par $completion" "$offered" "$(completions "$completion" - | sed 's/=.*//')"
    fi
}

check_completion() {
    local expected=$1
    shift
    local found
    found=$(completions "$completion" "$@" | paste -sd '|') || true
    if [ "$expected" != "$found" ]; then
        fail "dossaro-cli $(printf '«%s» ' "$@"): attendu [$expected], trouvé [$found]"
    fi
}

case $1 in
options)
    check_options "$2" "$4" "$6"
    check_options "$3" "$5"
    ;;
completion)
    completion=$(realpath "$2")
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    mkdir "$tree/My Folder" "$tree/Mère" "$tree/other"
    touch "$tree/notes.txt"
    cd "$tree"
    # expected (sorted, joined by |)        words given, the last one being typed
    check_completion 'a2b|b2a|exclusions|explain|sync' ''
    check_completion 'a2b|b2a|sync' --dry-run --no-state ''
    check_completion 'sync' --no-trash s
    check_completion '--exclude|--exclude-from|--forget-pair|--journal-format=tsv|--no-exclusions|--no-trash' --dry-run --no-state -
    check_completion '--journal-format=tsv' --no-state --jo
    check_completion '--dry-run|--exclude|--exclude-from|--forget-pair|--no-exclusions|--no-state|--no-trash' --journal-format=tsv -
    check_completion '--no-state' --forget-pair --no-s
    check_completion '' --dry-run --help
    check_completion 'My Folder|Mère|other' a2b ''
    check_completion 'My Folder' a2b My
    check_completion 'My Folder' b2a 'My\ F'
    check_completion 'My Folder' b2a "'My F"
    check_completion 'My Folder|Mère' sync other M
    check_completion 'Mère' sync 'My Folder' Mè
    check_completion 'other' -- a2b 'My Folder' o
    check_completion '' sync other 'My Folder' ''
    check_completion '' --help ''
    check_completion '' --exclude ''
    check_completion 'notes.txt' --exclude-from no
    check_completion 'a2b|b2a|sync' --exclude '*.tmp' --exclude-from notes.txt ''
    check_completion '--exclude|--exclude-from' --exclude x --exclude-from notes.txt --dry-run --forget-pair \
        --journal-format=tsv --no-exclusions --no-state --no-trash -
    check_completion 'My Folder' exclusions My
    check_completion '--set' exclusions other 'My Folder' ''
    check_completion 'notes.txt' exclusions other 'My Folder' --set n
    check_completion 'notes.txt' explain other 'My Folder' n
    check_completion '' --version ''
    ;;
render)
    version=$2
    shift 2
    if [ $# -eq 0 ]; then
        echo "Les pages de manuel ne sont pas construites dans cet arbre : rien à afficher."
        exit 77
    fi
    if ! command -v man >/dev/null; then
        echo "man n'est pas installé : les pages ne sont pas affichées."
        exit 77
    fi
    for page in "$@"; do
        warnings=$(MANROFFSEQ='' man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man -l $page a échoué"
        [ -z "$warnings" ] || fail "$page : $warnings"
        man -l "$page" 2>/dev/null | tail -n 1 | grep -q "^Dossaro $version " ||
            fail "$page : le pied de page ne porte pas « Dossaro $version »"
    done
    ;;
*)
    echo "Usage : $0 options|completion|render ..." >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
