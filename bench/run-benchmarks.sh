#!/usr/bin/env bash
# Times dossaro-cli against rsync and cp on fixtures it builds in a temporary folder, alternating the
# tools run by run, and prints the median times, the ratios and whether each goal is met.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The slow share is the tests' own FUSE file system, built here from its source.
testfs_source=$(cd "$here/.." && pwd)/tests/support/testfs/testfs.c

usage()
{
    cat <<EOF
Usage: $0 --cli PATH [options]   (each option can also be set by the variable in brackets)
  --cli PATH            the dossaro-cli to measure [DOSSARO_CLI]
  --baseline-cli PATH   an earlier dossaro-cli timed in the same rounds, with the goal of at most 5 %
                        more time for the measured one [BENCH_BASELINE_CLI]
  --work-dir DIR        where the temporary fixture folder is made [BENCH_WORK_DIR, default \$TMPDIR or /tmp]
  --reps N              timed runs of each tool in scenarios 1, 3 and 5 [BENCH_REPS, default 7]
  --copy-reps N         timed runs of each tool in first-copy scenarios 2 and 4 [BENCH_COPY_REPS, default 3]
  --files N             small files in scenarios 1-3 [BENCH_FILES, default 100000]
  --folders N           folders holding them [BENCH_FOLDERS, default 1000]
  --big-mib N           size of each of the four big files of scenario 4 [BENCH_BIG_MIB, default 256]
  --only LIST           scenarios to run, e.g. 1,3 [BENCH_ONLY, default 1,2,3,4,6]
  --small-fsync         also time rsync -rt --fsync in scenario 2 (a flush per file: minutes a run);
                        scenarios 3 and 4 always do [BENCH_SMALL_FSYNC=1]
  --share-reps N        timed runs of each tool in scenario 6 [BENCH_SHARE_REPS, default 3]
  --large               also run scenarios 5 and 7, at scale [BENCH_LARGE=1]
  --large-files N       files in scenarios 5 and 7 [BENCH_LARGE_FILES, default 1000000]
  --large-reps N        timed runs of each tool in scenario 7 [BENCH_LARGE_REPS, default 1]
  --ram-ext4 GIB        make the fixtures on an ext4 of GIB GiB held in memory (/dev/shm; needs root and
                        about 9 GiB free for --large) [BENCH_RAM_EXT4]
  --window-cost PATH    the window benchmark, run after scenario 1 when present [BENCH_WINDOW_COST]
Scenarios: 1 no-op, 2 first copy of the small tree, 3 one file in a hundred out of date,
4 first copy of four big files, 5 no-op with --large-files files (same files per folder as 1),
6 no-op of 5,000 files and first copy of 1,000 onto a share with 1 ms round trips (testfs, built from
$testfs_source; skipped where FUSE cannot be mounted), 7 first copy of a tenth of --large-files
and of --large-files files of 10 bytes, 1,000 a folder, and the time per file at both sizes.
EOF
}

cli=${DOSSARO_CLI:-}
baseline_cli=${BENCH_BASELINE_CLI:-}
work_parent=${BENCH_WORK_DIR:-${TMPDIR:-/tmp}}
reps=${BENCH_REPS:-7}
copy_reps=${BENCH_COPY_REPS:-3}
files=${BENCH_FILES:-100000}
folders=${BENCH_FOLDERS:-1000}
big_mib=${BENCH_BIG_MIB:-256}
only=${BENCH_ONLY:-1,2,3,4,6}
large_files=${BENCH_LARGE_FILES:-1000000}
large_reps=${BENCH_LARGE_REPS:-1}
share_reps=${BENCH_SHARE_REPS:-3}
ram_ext4=${BENCH_RAM_EXT4:-}
window_cost=${BENCH_WINDOW_COST:-}
large=${BENCH_LARGE:-0}
small_fsync=${BENCH_SMALL_FSYNC:-}

while (($# > 0)); do
    option=$1
    shift
    case $option in
        --large) large=1 && continue ;;
        --small-fsync) small_fsync=1 && continue ;;
        -h | --help) usage && exit 0 ;;
    esac
    (($# > 0)) || { usage >&2 && exit 2; }
    case $option in
        --cli) cli=$1 ;;
        --baseline-cli) baseline_cli=$1 ;;
        --work-dir) work_parent=$1 ;;
        --reps) reps=$1 ;;
        --copy-reps) copy_reps=$1 ;;
        --files) files=$1 ;;
        --folders) folders=$1 ;;
        --big-mib) big_mib=$1 ;;
        --only) only=$1 ;;
        --large-files) large_files=$1 ;;
        --large-reps) large_reps=$1 ;;
        --share-reps) share_reps=$1 ;;
        --ram-ext4) ram_ext4=$1 ;;
        --window-cost) window_cost=$1 ;;
        *) usage >&2 && exit 2 ;;
    esac
    shift
done

[ -x "$cli" ] || { printf 'error: no dossaro-cli to measure (--cli PATH)\n\n' >&2 && usage >&2 && exit 2; }
for tool in rsync /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "error: $tool is missing (scripts/prepare.sh installs it)" >&2 && exit 2; }
done

# shellcheck source=bench/lib/fixtures.sh
source "$here/lib/fixtures.sh"
# shellcheck source=bench/lib/measure.sh
source "$here/lib/measure.sh"
# shellcheck source=bench/lib/mounts.sh
source "$here/lib/mounts.sh"
# shellcheck source=bench/lib/scenarios.sh
source "$here/lib/scenarios.sh"
# shellcheck source=bench/lib/window-cost.sh
source "$here/lib/window-cost.sh"

work=$(mktemp -d "$work_parent/dossaro-bench.XXXXXX")
trap 'unmount_all; rm -rf --one-file-system "$work"' EXIT
trap 'exit 130' INT TERM
# Where the fixtures go, and the home of the timed dossaro-cli on the same file system, so that the
# versions it keeps go to a trash of ours.
place=$work
if [ -n "$ram_ext4" ]; then
    mount_ram_ext4 "$work/ram" "$ram_ext4" || { echo "error: no ext4 in memory: $mount_failure" >&2 && exit 2; }
    place=$work/ram
fi
dossaro_home=$place/home
dossaro_state=$place/state

wants() { [[ ",$only," == *",$1,"* ]] || { [[ "$1" == [57] ]] && [ "$large" != 0 ]; }; }

echo "Dossaro benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(uname -sr), fixtures on $(findmnt -n -o FSTYPE -T "$place") in $place"
echo "tools: $("$cli" --version | head -n 1); $(rsync --version | head -n 1); $(cp --version | head -n 1)"
echo "engine and companion at $(git -C "$here/.." log -1 --format='%h %s' -- engine cli 2>/dev/null || echo "an unknown commit")"
echo "runs alternate the tools; times are medians of $reps runs ($copy_reps for first copies, $share_reps on the share," \
    "$large_reps for the large first copy), wall clock"

small=$place/small
if wants 1; then
    run_noop "1. no-op" "$small" "$files" "$folders" "$reps" "time<=0.7" "time<=0.9"
    run_window_cost "$files"
fi
if wants 2; then
    ensure_tree "$small" "$files" "$folders"
    run_first_copy "2. first copy" "$files small files into an empty folder, durable at the end" \
        "$small/A" "$copy_reps" "time<=0.7" "time<=1.0" "$small_fsync"
fi
if wants 3; then
    run_one_percent "3. one percent" "$small" "$files" "$folders" "$reps" "time<=0.8"
fi
rm -rf "$small"
if wants 4; then
    make_big_files "$place/big/A" 4 "$big_mib"
    sync
    run_first_copy "4. big files" "four files of $big_mib MiB into an empty folder, durable at the end" \
        "$place/big/A" "$copy_reps" "" "speed>=0.95" with-fsync show-speed
    rm -rf "$place/big"
fi
if wants 6; then
    run_share "$place/share" "$testfs_source" "$share_reps"
fi
if wants 5; then
    run_large_noop "$place/large" "$large_files" "$((large_files * folders / files))" "$reps"
    rm -rf "$place/large"
fi
if wants 7; then
    run_large_first_copy "$place/large" "$large_files" "$large_reps"
fi

printf '\n== goals\n'
printf '  %s\n' "${summary[@]}"
