# shellcheck shell=bash
# The window program's cost against dossaro-cli on a no-op tree (sourced by run-benchmarks.sh).

# run_window_cost FILES: runs the window benchmark, when built, on FILES unchanged files. It builds its own
# trees and alternates its runs itself; without a display it uses xvfb-run, or else Qt's offscreen screen.
run_window_cost()
{
    if [ ! -x "$window_cost" ]; then
        printf '  (window cost: no window benchmark built%s)\n' "${window_cost:+ at $window_cost}"
        return
    fi
    local display=()
    [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null || display=(xvfb-run -a)
    printf '\n== window cost: the windows against dossaro-cli, %s unchanged files (%s)\n' "$1" \
        "$([ -n "${DISPLAY:-}" ] && echo "display $DISPLAY" || echo "${display[*]:-offscreen}")"
    if ! "${display[@]}" "$window_cost" "$cli" "$1" 2>"$work/errors" | sed 's/^/  /'; then
        printf 'error: the window benchmark failed:\n' >&2
        cat "$work/errors" >&2
        exit 1
    fi
}
