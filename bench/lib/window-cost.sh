# shellcheck shell=bash
# The window program's cost against dossaro-cli, and its journal's memory (sourced by run-benchmarks.sh).

# run_window_cost FILES: runs the window benchmark, when built: a first copy and a no-op of FILES files
# against dossaro-cli, with the window's longest unresponsive gap; then a journal of a million lines,
# with its scroll steps and the program's peak memory. Without a display it uses xvfb-run, or else Qt's
# offscreen screen.
run_window_cost()
{
    if [ ! -x "$window_cost" ]; then
        printf '  (window cost: no window benchmark built%s)\n' "${window_cost:+ at $window_cost}"
        return
    fi
    local display=()
    [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null || display=(xvfb-run -a)
    local screen
    screen=$([ -n "${DISPLAY:-}" ] && echo "display $DISPLAY" || echo "${display[*]:-offscreen}")
    printf '\n== window cost: the windows against dossaro-cli, %s files (%s)\n' "$1" "$screen"
    if ! "${display[@]}" "$window_cost" "$cli" "$1" 2>"$work/errors" | sed 's/^/  /'; then
        printf 'error: the window benchmark failed:\n' >&2
        cat "$work/errors" >&2
        exit 1
    fi
    printf '\n== window journal: 1,000,000 lines (%s)\n' "$screen"
    if ! "${display[@]}" /usr/bin/time -v -o "$work/journal-time" "$window_cost" --journal 1000000 \
        2>"$work/errors" | sed 's/^/  /'; then
        printf 'error: the journal benchmark failed:\n' >&2
        cat "$work/errors" >&2
        exit 1
    fi
    local peak
    peak=$(awk -F': ' '/Maximum resident set size/ { print int($2 / 1024) }' "$work/journal-time")
    printf '  peak memory of the window program: %s MiB (goal: under 400)\n' "$peak"
}
