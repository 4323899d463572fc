# shellcheck shell=bash
# Alternating timing and reporting for run-benchmarks.sh (sourced). Needs $work, the scratch folder, and
# $dossaro_home, the home of the timed dossaro-cli.

# The contenders of the scenario being measured; the first is Dossaro, the others its peers.
labels=()
commands=()
goals=()
# Filled by measure: median wall time in microseconds and peak resident size in KiB, per contender.
medians=()
peaks=()
# One line per goal, printed again at the end.
summary=()

# new_scenario NAME DESCRIPTION: NAME labels the scenario's goals in the summary.
new_scenario()
{
    labels=() commands=() goals=() medians=() peaks=()
    scenario_name=$1
    printf '\n== %s: %s\n' "$1" "$2"
}

# add_contender LABEL GOAL COMMAND. GOAL is empty, "time<=R" (Dossaro's wall time at most R times
# this peer's) or "speed>=R" (Dossaro's throughput at least R times this peer's).
add_contender()
{
    labels+=("$1")
    goals+=("$2")
    commands+=("$3")
}

median()
{
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# measure REPS PREPARE [CHECK]: REPS rounds, each running every contender once in turn (A B A B ...), so
# that drift of the machine touches all alike. PREPARE runs untimed before each run, and Dossaro's home
# is emptied of the versions an earlier run kept, then sync so that these writes are not flushed inside
# the timing; CHECK, if given, runs untimed after each run.
measure()
{
    local reps=$1 prepare=$2 check=${3:-} rep index start end peak
    local samples=()
    for ((rep = 0; rep < reps; rep++)); do
        for index in "${!commands[@]}"; do
            "$prepare"
            rm -rf "$dossaro_home"
            sync
            start=$EPOCHREALTIME
            if ! /usr/bin/time -f %M -o "$work/peak" sh -c "${commands[index]}" >/dev/null 2>"$work/errors"; then
                printf 'error: "%s" failed:\n' "${labels[index]}" >&2
                cat "$work/errors" "$work/peak" >&2
                exit 1
            fi
            end=$EPOCHREALTIME
            samples[index]+=" $((${end/./} - ${start/./}))"
            peak=$(tail -n 1 "$work/peak")
            ((peak > ${peaks[index]:-0})) && peaks[index]=$peak
            [ -z "$check" ] || "$check" "${labels[index]}"
        done
    done
    for index in "${!commands[@]}"; do
        # shellcheck disable=SC2086 # the samples are numbers split on purpose
        medians[index]=$(median ${samples[index]})
    done
}

# report [BYTES]: one line per contender; with BYTES, the throughput too. Then each goal, met or not.
report()
{
    local bytes=${1:-0} index own=0
    printf '  %-40s %10s %10s %8s  %s\n' tool median "$( ((bytes > 0)) && echo MB/s)" "peak MB" "Dossaro against it"
    for index in "${!commands[@]}"; do
        report_line "${labels[index]}" "${medians[index]}" "${peaks[index]}" "$bytes" "$own" "${goals[index]}"
        own=${medians[0]}
    done
}

# report_line LABEL TIME PEAK BYTES OWN GOAL: OWN is Dossaro's time, 0 on Dossaro's own line.
report_line()
{
    local figures comparison
    figures=$(awk -v label="$1" -v time="$2" -v peak="$3" -v bytes="$4" 'BEGIN {
        speed = bytes > 0 ? sprintf("%10.1f", bytes / time) : sprintf("%10s", "")
        printf "  %-40s %8.3f s %s %8.1f", label, time / 1e6, speed, peak * 1024 / 1e6
    }')
    comparison=$(awk -v time="$2" -v own="$5" -v goal="$6" 'BEGIN {
        if (own == 0) exit
        if (goal ~ /^speed>=/) {
            ratio = time / own; limit = substr(goal, 8)
            printf "speed %.2f x, goal >= %.2f: %s", ratio, limit, (ratio >= limit) ? "met" : "NOT met"
            exit
        }
        ratio = own / time; limit = substr(goal, 7)
        printf "time %.2f x", ratio
        if (goal != "") printf ", goal <= %.2f: %s", limit, (ratio <= limit) ? "met" : "NOT met"
    }')
    printf '%s%s\n' "$figures" "${comparison:+  $comparison}"
    [ -z "$6" ] || add_to_summary "$1" "$comparison"
}

add_to_summary()
{
    summary+=("$(printf '%-22s %-34s %s' "$scenario_name" "$1" "$2")")
}
