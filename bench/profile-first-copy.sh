#!/usr/bin/env bash
# Profiles dossaro-cli's first copy of many 10-byte files, 1,000 a folder, on an ext4 held in memory, at
# each size asked for: a plain run sampled every second (files published, memory, dirty data), a run
# under strace -c -f, and one under perf with each syncfs timed. Prints a summary; keeps the raw reports.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage()
{
    cat <<EOF
Usage: $0 --cli PATH [--sizes "100000 1000000"] [--ram-gib 12] [--out DIR]   (as root)
  --cli PATH      the dossaro-cli to profile
  --sizes LIST    file counts to profile [default "100000 1000000"]
  --ram-gib N     size of the ext4 in /dev/shm; about 9 GiB of it is used at 1,000,000 files [default 12]
  --out DIR       where the raw reports go, one folder per size [default ./first-copy-profile]
EOF
}

cli=
sizes="100000 1000000"
ram_gib=12
out=$PWD/first-copy-profile
while (($# > 0)); do
    case $1 in
        -h | --help) usage && exit 0 ;;
        --cli) cli=$2 ;;
        --sizes) sizes=$2 ;;
        --ram-gib) ram_gib=$2 ;;
        --out) out=$2 ;;
        *) usage >&2 && exit 2 ;;
    esac
    shift 2
done
[ -x "$cli" ] || { usage >&2 && exit 2; }
for tool in strace perf /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "error: $tool is missing (apt-get install strace linux-perf time)" >&2 && exit 2; }
done

# shellcheck source=bench/lib/fixtures.sh
source "$here/lib/fixtures.sh"
# shellcheck source=bench/lib/mounts.sh
source "$here/lib/mounts.sh"

work=$(mktemp -d)
trap 'unmount_all; rm -rf --one-file-system "$work"' EXIT
trap 'exit 130' INT TERM
mount_ram_ext4 "$work/fs" "$ram_gib" || { echo "error: no ext4 in memory: $mount_failure" >&2 && exit 2; }
source=$work/fs/A
target=$work/fs/B
# The timed program keeps replaced versions under its home; none are made here, but none may reach ours.
export HOME=$work/fs/home XDG_DATA_HOME=$work/fs/home/.local/share

fresh_target()
{
    rm -rf "$target" "$HOME"
    mkdir "$target"
    sync
}

# sample_every_second PID LOG JOURNAL: seconds, journal lines so far, the resident size of PID's child
# and the system's dirty and in-writeback memory (KiB), until PID ends.
sample_every_second()
{
    local start=$EPOCHREALTIME child running=1
    echo "seconds lines rss_kib dirty_kib writeback_kib" >"$2"
    # One sample more once it has ended, for the last lines.
    while ((running)); do
        kill -0 "$1" 2>/dev/null || running=0
        child=$(pgrep -P "$1") || true
        awk -v now="$EPOCHREALTIME" -v start="$start" -v lines="$(wc -l <"$3")" \
            -v rss="$(awk '/^VmRSS/ { print $2 }' "/proc/${child:-none}/status" 2>/dev/null)" '
            /^Dirty:/ { dirty = $2 } /^Writeback:/ { writeback = $2 }
            END { printf "%.1f %d %d %d %d\n", now - start, lines, rss, dirty, writeback }' /proc/meminfo >>"$2"
        sleep 1
    done
}

profile_size()
{
    local files=$1 report=$out/$1
    mkdir -p "$report"
    make_small_tree "$source" "$files" "$(((files + 999) / 1000))" 9
    sync

    fresh_target
    /usr/bin/time -f '%e %M %U %S' -o "$report/time.txt" "$cli" a2b "$source" "$target" >"$report/journal.txt" &
    sample_every_second $! "$report/samples.txt" "$report/journal.txt"
    wait $!

    fresh_target
    strace -c -f -o "$report/strace-c.txt" "$cli" a2b "$source" "$target" >/dev/null

    fresh_target
    perf record -q -F 499 -g -o "$report/perf.data" -- \
        strace --seccomp-bpf -f -e trace=syncfs -T -ttt -o "$report/syncfs.txt" "$cli" a2b "$source" "$target" >/dev/null
    perf report -i "$report/perf.data" --stdio --no-children --comm dossaro-cli --sort dso,sym -g none \
        2>/dev/null | awk '!/^#/ && NF && n++ < 40' >"$report/perf-top.txt"
    rm -rf "$source" "$target"
    summarise "$files" "$report"
}

summarise()
{
    local files=$1 report=$2
    printf '\n== %s files of 10 bytes, 1000 a folder (raw reports in %s)\n' "$files" "$report"
    awk -v n="$files" '{
        printf "  plain run: %.1f s, %.1f us a file, peak resident %.1f MB\n", $1, 1e6 * $1 / n, $2 / 1024
        printf "  processor time a file (less disturbed by other work on the machine): %.1f us user, %.1f us system\n", 1e6 * $3 / n, 1e6 * $4 / n
    }' "$report/time.txt"
    awk -v n="$files" '$NF == "total" { printf "  system calls: %.1f a file; those made once in ten files or more, a file, and their seconds under strace:\n", $4 / n }' \
        "$report/strace-c.txt"
    awk -v n="$files" '$1 ~ /^[0-9.]+$/ && $NF != "total" && $4 >= n / 10 { printf "    %-18s %6.2f %8.2f s\n", $NF, $4 / n, $2 }' \
        "$report/strace-c.txt" | sort -k2,2nr -k3,3nr
    awk '/syncfs/ { sub(/.*</, ""); sub(/>.*/, ""); count++; sum += $1; if ($1 > max) max = $1; last = $1 }
        END { printf "  syncfs: %d calls, %.2f s in all, %.3f s mean, %.3f s longest, %.3f s the last\n", count, sum, count ? sum / count : 0, max, last }' \
        "$report/syncfs.txt"
    samples_summary "$files" "$report/samples.txt"
    echo "  where dossaro-cli's own time goes (perf, self time, cpu-clock samples):"
    sed -n '1,15s/^/    /p' "$report/perf-top.txt"
}

# samples_summary FILES SAMPLES: how long the scan took before the first file was published, how many
# files were published a second in each quarter of the copy, the last resident size, the most dirty data.
samples_summary()
{
    awk -v n="$1" 'NR == 1 { next }
        {
            if (dirty < $4) dirty = $4
            if ($3 > 0) rss = $3
        }
        $2 == 0 { start = $1; from = 0; next }
        !copying { copying = 1; scan = start }
        { while (quarter < 4 && $2 >= (quarter + 1) * n / 4) { rates = rates sprintf(" %.0f", ($2 - from) / ($1 - start)); start = $1; from = $2; quarter++ } }
        END {
            printf "  scan before the first published file: about %.0f s\n", scan
            printf "  files published a second, by quarter of the copy:%s\n", rates
            printf "  resident at the last sample %.1f MB; dirty data at most %.1f MB\n", rss / 1024, dirty / 1024
        }' "$2"
}

echo "first-copy profile of $("$cli" --version | head -n 1), engine at $(git -C "$here/.." log -1 --format="%h %s" -- engine cli 2>/dev/null)"
echo "machine: $(nproc) cores, $(uname -sr), ext4 of $ram_gib GiB in /dev/shm"
for files in $sizes; do
    profile_size "$files"
done
