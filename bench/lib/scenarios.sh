# shellcheck shell=bash
# The scenarios of run-benchmarks.sh (sourced). Needs $work, $cli and the two other lib files.

# A time far older than any fixture file: a target copy set to it is out of date.
stale_time=1000000000
# cp's options when it updates a tree as the others do, and when it makes a first copy.
cp_update='-ru --preserve=timestamps'
cp_first='-r'

# ensure_tree ROOT FILES FOLDERS: ROOT/A, a small-file tree, and ROOT/B, an up-to-date copy of it.
ensure_tree()
{
    local root=$1 start=$EPOCHREALTIME
    [ ! -d "$root/A" ] || return 0
    make_small_tree "$root/A" "$2" "$3"
    copy_tree "$root/A" "$root/B"
    sync
    awk -v s="$start" -v e="$EPOCHREALTIME" -v n="$2" \
        'BEGIN { printf "(fixture: %d files and their up-to-date copy built in %.1f s)\n", n, e - s }'
}

# add_contenders SOURCE TARGET DURABLE RSYNC_GOAL CP_OPTIONS CP_GOAL [WITH_FSYNC]: Dossaro first, then the
# baseline build when one is given, then rsync and cp with CP_OPTIONS. When DURABLE is set, Dossaro's run ends with its flush, so the peers end with sync;
# WITH_FSYNC adds rsync --fsync, which flushes file by file. Dossaro's home, where it keeps replaced
# versions, is $dossaro_home, emptied before each run; the memory of its pairs is in $dossaro_state, kept
# from run to run (a first copy starts without it).
add_contenders()
{
    local source=$1 target=$2 then=
    [ -z "$3" ] || then=' && sync'
    add_contender "dossaro-cli a2b" "" "$(printf 'HOME=%q XDG_DATA_HOME=%q XDG_STATE_HOME=%q %q a2b %q %q' \
        "$dossaro_home" "$dossaro_home/.local/share" "$dossaro_state" "$cli" "$source" "$target")"
    # The same build without the memory of its pairs, which may cost at most a tenth more.
    add_contender "dossaro-cli a2b --no-state" "time<=1.10" \
        "$(printf 'HOME=%q XDG_DATA_HOME=%q %q a2b --no-state %q %q' \
            "$dossaro_home" "$dossaro_home/.local/share" "$cli" "$source" "$target")"
    # An earlier build, timed in the same rounds, so that a change is measured against what it changes.
    [ -z "$baseline_cli" ] || add_contender "baseline dossaro-cli a2b" "time<=1.05" \
        "$(printf 'HOME=%q XDG_DATA_HOME=%q XDG_STATE_HOME=%q %q a2b %q %q' \
            "$dossaro_home" "$dossaro_home/.local/share" "$dossaro_state" "$baseline_cli" "$source" "$target")"
    add_contender "rsync -rt${then:+ + sync}" "$4" "$(printf 'rsync -rt %q/ %q/%s' "$source" "$target" "$then")"
    add_contender "cp $5${then:+ + sync}" "$6" "$(printf 'cp %s %q/. %q%s' "$5" "$source" "$target" "$then")"
    [ -z "${7:-}" ] || add_contender "rsync -rt --fsync" "" "$(printf 'rsync -rt --fsync %q/ %q/' "$source" "$target")"
}

prepare_nothing() { :; }

# run_noop NAME ROOT FILES FOLDERS REPS RSYNC_GOAL CP_GOAL; leaves Dossaro's time per file in noop_per_file_us.
run_noop()
{
    local name=$1 root=$2 files=$3 folders=$4
    new_scenario "$name" "$files files in $folders folders, all up to date"
    ensure_tree "$root" "$files" "$folders"
    add_contenders "$root/A" "$root/B" "" "$6" "$cp_update" "$7"
    measure "$5" prepare_nothing
    report
    noop_per_file_us=$(awk -v t="${medians[0]}" -v n="$files" 'BEGIN { print t / n }')
}

# The first-copy scenario being run: its source, its target as the tools see it, the same folder as this
# script reaches it outside any slow mount, and the file count and bytes it must end with.
fresh_source=
fresh_target=
fresh_backing=
fresh_content=

file_count_and_bytes()
{
    find "$1" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print NR, bytes + 0 }'
}

prepare_fresh_target()
{
    rm -rf "$fresh_backing" "$dossaro_state"
    mkdir "$fresh_backing"
}

check_complete_copy()
{
    local content
    content=$(file_count_and_bytes "$fresh_backing")
    [ "$content" = "$fresh_content" ] || {
        printf 'error: after "%s" the target holds %s (files bytes), not %s\n' "$1" "$content" "$fresh_content" >&2
        exit 1
    }
}

# start_first_copy SOURCE TARGET [BACKING]: each run copies SOURCE into TARGET, first made empty through
# BACKING (TARGET itself by default) outside the timing. Add the contenders next, then finish_first_copy.
start_first_copy()
{
    fresh_source=$1
    fresh_target=$2
    fresh_backing=${3:-$2}
    fresh_content=$(file_count_and_bytes "$fresh_source")
}

# finish_first_copy REPS [SHOW_SPEED]
finish_first_copy()
{
    measure "$1" prepare_fresh_target check_complete_copy
    report "$([ -z "${2:-}" ] || echo "${fresh_content#* }")"
    rm -rf "$fresh_backing"
}

# run_first_copy NAME DESCRIPTION SOURCE REPS RSYNC_GOAL CP_GOAL WITH_FSYNC [SHOW_SPEED]: each run copies
# SOURCE into a fresh empty folder beside it.
run_first_copy()
{
    new_scenario "$1" "$2"
    start_first_copy "$3" "$(dirname "$3")/fresh"
    add_contenders "$fresh_source" "$fresh_target" durable "$5" "$cp_update" "$6" "$7"
    finish_first_copy "$4" "${8:-}"
}

# The tree and the list of files of the one-percent scenario.
changed_tree=
changed_list=

prepare_one_percent()
{
    (cd "$changed_tree/B" && xargs -0 touch -m -d "@$stale_time") <"$changed_list"
}

check_one_percent()
{
    local left
    left=$(find "$changed_tree/B" -type f ! -newermt "@$((stale_time + 1))" | wc -l)
    [ "$left" -eq 0 ] || { printf 'error: "%s" left %d copies out of date\n' "$1" "$left" >&2; exit 1; }
}

# run_one_percent NAME ROOT FILES FOLDERS REPS RSYNC_GOAL: before each run the target's copies of one file
# in a hundred are set back to an old time, so every tool copies the same files.
run_one_percent()
{
    new_scenario "$1" "one file in a hundred out of date, $3 files in $4 folders"
    ensure_tree "$2" "$3" "$4"
    changed_tree=$2
    changed_list=$2/changed.list
    list_every_hundredth "$2/A" "$changed_list"
    add_contenders "$2/A" "$2/B" durable "$6" "$cp_update" "" with-fsync
    measure "$5" prepare_one_percent check_one_percent
    report
}

# report_memory: Dossaro's peak memory in the scenario just measured, against its goal.
report_memory()
{
    local memory
    memory=$(awk -v peak="${peaks[0]}" 'BEGIN {
        mb = peak * 1024 / 1e6
        printf "%.1f MB, goal <= 200 MB: %s", mb, (mb <= 200) ? "met" : "NOT met"
    }')
    printf '  Dossaro peak memory %s\n' "$memory"
    add_to_summary "dossaro-cli peak memory" "$memory"
}

# run_large_noop ROOT FILES FOLDERS REPS: the no-op at scale, Dossaro's peak memory and its time per file
# against the first no-op's.
run_large_noop()
{
    local small_per_file_us=${noop_per_file_us:-}
    run_noop "5. no-op, large" "$1" "$2" "$3" "$4" "" ""
    report_memory
    awk -v large="$noop_per_file_us" -v small="$small_per_file_us" 'BEGIN {
        printf "  Dossaro time per file %.2f us", large
        if (small != "") printf "; scenario 1: %.2f us; ratio %.2f (1.00 = linear)", small, large / small
        print ""
    }'
}

# run_share ROOT TESTFS_SOURCE REPS: a local A and B on a share where every round trip takes 1 ms,
# as on a busy LAN: the no-op of 5,000 files in 5 folders, then the first copy of 1,000 files. The share's
# server decides when its data is durable, so no tool's time includes a flush of it.
run_share()
{
    local root=$1 program=$1/testfs backing=$1/backing share=$1/share
    mkdir -p "$root"
    if ! build_testfs "$2" "$program" || ! mount_slow_share "$program" "$backing" "$share" 1000; then
        scenario_name="6. share"
        printf '\n== %s: skipped, %s\n' "$scenario_name" "$mount_failure"
        add_to_summary "skipped" "$mount_failure"
        return
    fi
    make_small_tree "$root/A" 5000 5
    copy_tree "$root/A" "$backing/B"
    new_scenario "6. share, no-op" "5000 files in 5 folders, all up to date, B on a share with 1 ms round trips"
    add_contenders "$root/A" "$share/B" "" "time<=0.25" "$cp_update" ""
    measure "$3" prepare_nothing
    report

    make_small_tree "$root/copy" 1000 5
    new_scenario "6. share, first copy" "1000 files in 5 folders into an empty folder on the share"
    start_first_copy "$root/copy" "$share/fresh" "$backing/fresh"
    add_contenders "$fresh_source" "$fresh_target" "" "time<=0.5" "$cp_first" "time<=1.0"
    finish_first_copy "$3"
    unmount_all
    rm -rf "$root"
}

# run_large_first_copy ROOT FILES REPS: the first copy of FILES / 10 and then FILES files of 10 bytes,
# 1,000 a folder, and what each tool spends per file at both sizes: Dossaro's should stay flat.
run_large_first_copy()
{
    local root=$1 count goal index small large growth sizes=()
    local -A per_file=()
    for count in $(($2 / 10)) "$2"; do
        goal=
        ((count != $2)) || goal="time<=0.8"
        make_small_tree "$root/A" "$count" "$(((count + 999) / 1000))" 9
        sync
        new_scenario "7. first copy, large" "$count files of 10 bytes, 1000 a folder, into an empty folder, durable at the end"
        start_first_copy "$root/A" "$root/fresh"
        add_contenders "$fresh_source" "$fresh_target" durable "$goal" "$cp_first" ""
        finish_first_copy "$3"
        rm -rf "$root/A"
        sizes+=("$count")
        for index in "${!labels[@]}"; do
            per_file[$count,$index]=$(awk -v t="${medians[index]}" -v n="$count" 'BEGIN { print t / n }')
        done
    done
    report_memory
    printf '  %-40s %12s %12s  %s\n' "time per file (us)" "${sizes[@]}" "growth"
    for index in "${!labels[@]}"; do
        read -r small large growth < <(awk -v small="${per_file[${sizes[0]},$index]}" \
            -v large="${per_file[${sizes[1]},$index]}" -v goal="$( ((index > 0)) || echo 10)" 'BEGIN {
            growth = 100 * (large / small - 1)
            printf "%.1f %.1f %+.1f %%", small, large, growth
            if (goal != "") printf ", goal <= %d %%: %s", goal, (growth <= goal) ? "met" : "NOT met"
            print ""
        }')
        printf '  %-40s %12s %12s  %s\n' "${labels[index]}" "$small" "$large" "$growth"
        ((index > 0)) || add_to_summary "dossaro-cli time per file" "growth $growth"
    done
}
