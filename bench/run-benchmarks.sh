#!/usr/bin/env bash
# Times dossaro-cli against rsync and cp on fixtures it builds in a temporary folder, alternating the
# tools run by run, and prints the median times, the ratios and whether each goal is met.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage()
{
    cat <<EOF
Usage: $0 --cli PATH [options]   (each option can also be set by the variable in brackets)
  --cli PATH            the dossaro-cli to measure [DOSSARO_CLI]
  --work-dir DIR        where the temporary fixture folder is made [BENCH_WORK_DIR, default \$TMPDIR or /tmp]
  --reps N              timed runs of each tool in scenarios 1, 3 and 5 [BENCH_REPS, default 7]
  --copy-reps N         timed runs of each tool in first-copy scenarios 2 and 4 [BENCH_COPY_REPS, default 3]
  --files N             small files in scenarios 1-3 [BENCH_FILES, default 100000]
  --folders N           folders holding them [BENCH_FOLDERS, default 1000]
  --big-mib N           size of each of the four big files of scenario 4 [BENCH_BIG_MIB, default 256]
  --only LIST           scenarios to run, e.g. 1,3 [BENCH_ONLY, default 1,2,3,4]
  --small-fsync         also time rsync -rt --fsync in scenario 2 (a flush per file: minutes a run);
                        scenarios 3 and 4 always do [BENCH_SMALL_FSYNC=1]
  --large               also run scenario 5, the no-op at scale [BENCH_LARGE=1]
  --large-files N       files in scenario 5 [BENCH_LARGE_FILES, default 1000000]
  --window-cost PATH    the window benchmark, run after scenario 1 when present [BENCH_WINDOW_COST]
Scenarios: 1 no-op, 2 first copy of the small tree, 3 one file in a hundred out of date,
4 first copy of four big files, 5 no-op with --large-files files (same files per folder as 1).
EOF
}

cli=${DOSSARO_CLI:-}
work_parent=${BENCH_WORK_DIR:-${TMPDIR:-/tmp}}
reps=${BENCH_REPS:-7}
copy_reps=${BENCH_COPY_REPS:-3}
files=${BENCH_FILES:-100000}
folders=${BENCH_FOLDERS:-1000}
big_mib=${BENCH_BIG_MIB:-256}
only=${BENCH_ONLY:-1,2,3,4}
large_files=${BENCH_LARGE_FILES:-1000000}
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
        --work-dir) work_parent=$1 ;;
        --reps) reps=$1 ;;
        --copy-reps) copy_reps=$1 ;;
        --files) files=$1 ;;
        --folders) folders=$1 ;;
        --big-mib) big_mib=$1 ;;
        --only) only=$1 ;;
        --large-files) large_files=$1 ;;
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
# shellcheck source=bench/lib/scenarios.sh
source "$here/lib/scenarios.sh"
# shellcheck source=bench/lib/window-cost.sh
source "$here/lib/window-cost.sh"

work=$(mktemp -d "$work_parent/dossaro-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

wants() { [[ ",$only," == *",$1,"* ]] || { [ "$1" = 5 ] && [ "$large" != 0 ]; }; }

echo "Dossaro benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(uname -sr), fixtures on $(findmnt -n -o FSTYPE -T "$work") in $work"
echo "tools: $("$cli" --version | head -n 1); $(rsync --version | head -n 1); $(cp --version | head -n 1)"
echo "runs alternate the tools; times are medians of $reps runs ($copy_reps for first copies), wall clock"

small=$work/small
if wants 1; then
    run_noop "1. no-op" "$small" "$files" "$folders" "$reps" "time<=0.8" "time<=1.0"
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
    make_big_files "$work/big/A" 4 "$big_mib"
    sync
    run_first_copy "4. big files" "four files of $big_mib MiB into an empty folder, durable at the end" \
        "$work/big/A" "$copy_reps" "" "speed>=0.95" with-fsync show-speed
    rm -rf "$work/big"
fi
if wants 5; then
    run_large_noop "$work/large" "$large_files" "$((large_files * folders / files))" "$reps"
fi

printf '\n== goals\n'
printf '  %s\n' "${summary[@]}"
