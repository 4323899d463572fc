# shellcheck shell=bash
# File systems the benchmarks mount for themselves (sourced): the slow share of the network scenario and
# a RAM-backed ext4. A helper that cannot do its work says why in $mount_failure and returns 1;
# unmount_all undoes what they did.

# What unmount_all undoes: mount points, newest last, and the images behind them.
mounts=()
images=()
mount_failure=

refuse()
{
    mount_failure=$1
    return 1
}

# build_testfs SOURCE OUTPUT: compiles the tests' pass-through file system.
build_testfs()
{
    [ -f "$1" ] || refuse "its source $1 is missing" || return
    pkg-config --exists fuse3 || refuse "libfuse3-dev is missing (scripts/prepare.sh installs it)" || return
    local errors
    # shellcheck disable=SC2046 # pkg-config prints several flags
    errors=$(gcc -O2 -o "$2" "$1" $(pkg-config --cflags --libs fuse3) 2>&1) ||
        refuse "$1 does not compile: $(head -n 1 <<<"$errors")"
}

# mount_slow_share PROGRAM BACKING MOUNT DELAY_US: MOUNT shows BACKING through testfs, writable, every entry
# ours and every call answered DELAY_US late.
mount_slow_share()
{
    [ -c /dev/fuse ] || refuse "there is no /dev/fuse" || return
    command -v fusermount3 >/dev/null || refuse "fusermount3 is missing (scripts/prepare.sh installs fuse3)" || return
    mkdir -p "$2" "$3"
    local errors
    errors=$("$1" --writable --delay-us "$4" "$2" "$3" "$(id -u)" 2>&1) ||
        refuse "FUSE cannot be mounted here: $(head -n 1 <<<"$errors")" || return
    mounts+=("$3")
}

# mount_ram_ext4 MOUNT GIB: an ext4 file system of GIB GiB in a sparse image in /dev/shm, mounted as the
# kernel's loop device allows only root to. Deleting files gives their memory back (discard).
mount_ram_ext4()
{
    [ "$(id -u)" -eq 0 ] || refuse "mounting a loop device needs root" || return
    local image errors
    image=$(mktemp /dev/shm/dossaro-ext4.XXXXXX) || refuse "no room in /dev/shm" || return
    images+=("$image")
    truncate -s "$2G" "$image"
    # One inode per 4 KiB, as the trees hold millions of tiny files.
    errors=$(mkfs.ext4 -q -F -i 4096 -E nodiscard "$image" 2>&1) || refuse "mkfs.ext4: $errors" || return
    mkdir -p "$1"
    errors=$(mount -o loop,discard,noinit_itable "$image" "$1" 2>&1) || refuse "loop mount: $errors" || return
    mounts+=("$1")
}

unmount_all()
{
    local index
    for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do
        fusermount3 -u "${mounts[index]}" 2>/dev/null || umount "${mounts[index]}" ||
            echo "warning: ${mounts[index]} is still mounted" >&2
    done
    mounts=()
    rm -f "${images[@]}"
    images=()
}
