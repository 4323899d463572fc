#!/bin/sh
# Mounts a small FAT image for the Windows tests under Wine, or takes it down again:
#   fat-drive.sh setup|cleanup FOLDER
# `setup` always succeeds; FOLDER/fat-drive.txt then holds the mount point, the loop device and blkid's serial
# number, one a line, or "problem: ..." when the image cannot be mounted here (the tests then skip).
folder=$2
image=$folder/fat.img
mountPoint=$folder/fat
description=$folder/fat-drive.txt

take_down() {
    if [ -f "$folder/loop" ]; then
        fusermount3 -u "$mountPoint" 2>/dev/null || fusermount -u "$mountPoint" 2>/dev/null || umount "$mountPoint" 2>/dev/null
        losetup -d "$(cat "$folder/loop")" 2>/dev/null
    fi
    rm -rf "$image" "$mountPoint" "$folder/loop" "$description"
}

if [ "$1" = cleanup ]; then
    take_down
    exit 0
fi

take_down
mkdir -p "$mountPoint"
# Always the same: Wine's mount manager keeps the serial number it first read from a device for as long as
# wineserver runs, and the next run is likely given the same loop device.
serial=2C4F91A7
if ! problem=$(
    {
        truncate -s 8M "$image" && mkfs.vfat -i "$serial" "$image" >/dev/null &&
            loop=$(losetup --find --show "$image") && echo "$loop" >"$folder/loop" &&
            fusefat -o rw+ "$loop" "$mountPoint" >/dev/null
    } 2>&1
); then
    echo "problem: cannot mount a FAT image (needs root, loop devices, dosfstools and fusefat): $problem" \
        | tr '\n' ' ' >"$description"
    exit 0
fi
printf '%s\n%s\n%s\n' "$mountPoint" "$(cat "$folder/loop")" "$(blkid -o value -s UUID "$image")" >"$description"
