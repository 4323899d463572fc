# shellcheck shell=bash
# Fixture builders for run-benchmarks.sh (sourced).

# make_small_tree DIR FILES FOLDERS [SIZES]: FILES small files of a few sizes (by default 200 B to 6 kB;
# each size is one byte more, a newline) dealt round the FOLDERS folders. One awk process writes them all:
# no process per file, so 100,000 files take seconds.
make_small_tree()
{
    mkdir -p "$1"
    (cd "$1" && seq -f 'd%.0f' 0 "$(($3 - 1))" | xargs mkdir &&
        awk -v files="$2" -v folders="$3" -v list="${4:-200 700 1500 3000 6000}" 'BEGIN {
        kinds = split(list, sizes, " ")
        for (k = 1; k <= kinds; k++) {
            payload[k] = sprintf("%" sizes[k] "s", "")
            gsub(/ /, "x", payload[k])
        }
        for (i = 0; i < files; i++) {
            path = "d" (i % folders) "/f" int(i / folders) ".txt"
            print payload[i % kinds + 1] > path
            close(path)
        }
    }')
}

# make_big_files DIR COUNT MIB: COUNT files of MIB MiB of random data.
make_big_files()
{
    local dir=$1 count=$2 mib=$3 index
    mkdir -p "$dir"
    for ((index = 0; index < count; index++)); do
        head -c "$((mib << 20))" /dev/urandom >"$dir/big$index.bin"
    done
}

# copy_tree FROM TO: an up-to-date target made by a public tool, with the sources' times.
copy_tree()
{
    cp -a "$1/." "$2"
}

# list_every_hundredth DIR LIST: writes a NUL-separated list of one file in a hundred, relative to DIR.
list_every_hundredth()
{
    (cd "$1" && find . -type f -print0 | sort -z | awk 'BEGIN { RS = ORS = "\0" } NR % 100 == 1') >"$2"
}
