# shellcheck shell=bash
# The scenarios of run-benchmarks.sh (sourced). Needs $work, $cli and the two other lib files.

# A time far older than any fixture file: a target copy set to it is out of date.
stale_time=1000000000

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

# add_contenders SOURCE TARGET DURABLE RSYNC_GOAL CP_GOAL [WITH_FSYNC]: Dossaro first, then rsync and cp.
# When DURABLE is set, Dossaro's run ends with its flush, so the peers end with sync; WITH_FSYNC adds
# rsync --fsync, which flushes file by file.
add_contenders()
{
    local source=$1 target=$2 then=
    [ -z "$3" ] || then=' && sync'
    add_contender "dossaro-cli a2b" "" "$(printf '%q a2b %q %q' "$cli" "$source" "$target")"
    add_contender "rsync -rt${then:+ + sync}" "$4" "$(printf 'rsync -rt %q/ %q/%s' "$source" "$target" "$then")"
    add_contender "cp -ru --preserve=timestamps${then:+ + sync}" "$5" \
        "$(printf 'cp -ru --preserve=timestamps %q/. %q%s' "$source" "$target" "$then")"
    [ -z "${6:-}" ] || add_contender "rsync -rt --fsync" "" "$(printf 'rsync -rt --fsync %q/ %q/' "$source" "$target")"
}

prepare_nothing() { :; }

# run_noop NAME ROOT FILES FOLDERS REPS RSYNC_GOAL CP_GOAL; leaves Dossaro's time per file in noop_per_file_us.
run_noop()
{
    local name=$1 root=$2 files=$3 folders=$4
    new_scenario "$name" "$files files in $folders folders, all up to date"
    ensure_tree "$root" "$files" "$folders"
    add_contenders "$root/A" "$root/B" "" "$6" "$7"
    measure "$5" prepare_nothing
    report
    noop_per_file_us=$(awk -v t="${medians[0]}" -v n="$files" 'BEGIN { print t / n }')
}

# The target of the first-copy scenario being run and the file count and bytes it must end with.
fresh_source=
fresh_target=
fresh_content=

file_count_and_bytes()
{
    find "$1" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print NR, bytes + 0 }'
}

prepare_fresh_target()
{
    rm -rf "$fresh_target"
    mkdir "$fresh_target"
}

check_complete_copy()
{
    local content
    content=$(file_count_and_bytes "$fresh_target")
    [ "$content" = "$fresh_content" ] || {
        printf 'error: after "%s" the target holds %s (files bytes), not %s\n' "$1" "$content" "$fresh_content" >&2
        exit 1
    }
}

# run_first_copy NAME DESCRIPTION SOURCE REPS RSYNC_GOAL CP_GOAL WITH_FSYNC [SHOW_SPEED]: each run copies
# SOURCE into a fresh empty folder beside it, emptied and flushed outside the timing.
run_first_copy()
{
    new_scenario "$1" "$2"
    fresh_source=$3
    fresh_target=$(dirname "$3")/fresh
    fresh_content=$(file_count_and_bytes "$fresh_source")
    add_contenders "$fresh_source" "$fresh_target" durable "$5" "$6" "$7"
    measure "$4" prepare_fresh_target check_complete_copy
    report "$([ -z "${8:-}" ] || echo "${fresh_content#* }")"
    rm -rf "$fresh_target"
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
    add_contenders "$2/A" "$2/B" durable "$6" "" with-fsync
    measure "$5" prepare_one_percent check_one_percent
    report
}

# run_large_noop ROOT FILES FOLDERS REPS: the no-op at scale, Dossaro's peak memory and its time per file
# against the first no-op's.
run_large_noop()
{
    local small_per_file_us=${noop_per_file_us:-}
    run_noop "5. no-op, large" "$1" "$2" "$3" "$4" "" ""
    local memory
    memory=$(awk -v peak="${peaks[0]}" 'BEGIN {
        mb = peak * 1024 / 1e6
        printf "%.1f MB, goal <= 200 MB: %s", mb, (mb <= 200) ? "met" : "NOT met"
    }')
    printf '  Dossaro peak memory %s\n' "$memory"
    add_to_summary "dossaro-cli peak memory" "$memory"
    awk -v large="$noop_per_file_us" -v small="$small_per_file_us" 'BEGIN {
        printf "  Dossaro time per file %.2f us", large
        if (small != "") printf "; scenario 1: %.2f us; ratio %.2f (1.00 = linear)", small, large / small
        print ""
    }'
}
