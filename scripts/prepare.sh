#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, then configures and builds in build/.
# Sourced by run.sh and test.sh.
set -euo pipefail

packages=(
    cmake g++ make pkg-config clang-format libsqlite3-dev
    googletest libgtest-dev
    rsync time fuse3 libfuse3-dev
    dosfstools fusefat btrfs-progs exfat-fuse exfatprogs trash-cli
    scdoc librsvg2-bin man-db
    locales libc-l10n
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core xvfb xauth xdotool xclip imagemagick openbox x11-utils
)

source "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh"
install_missing "${packages[@]}"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)"
