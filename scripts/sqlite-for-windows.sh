#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c, sqlite3.h) in the folder given, for the cross-build for Windows: Debian
# ships no SQLite for mingw-w64, so it is made from the source of Debian's own sqlite3 package, the version of
# the installed libsqlite3-dev, Debian's patches applied. apt fetches it through this machine's own sources as
# deb-src, in lists of its own (nothing of the system's apt is changed), and checks it against the release's
# signed index. Does nothing when the folder holds the amalgamation already.
set -euo pipefail
dest=$(realpath -m "$1")
if [ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite3.h" ]; then
    exit 0
fi
source "$(dirname "$0")/install-packages.sh"
install_missing dpkg-dev gcc make tcl libsqlite3-dev

work="$dest/source"
rm -rf "$work"
mkdir -p "$work/sources.list.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/build"
# The same mirrors as the system's packages, for their sources.
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types: *deb$/Types: deb-src/' "$sources" >"$work/sources.list.d/${sources##*/}"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/sources.list"
else
    : >"$work/sources.list"
fi
apt_options=(-q -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/sources.list.d"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update
version=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
# A machine not updated since may have a version its mirrors no longer list: the newest they list then.
(cd "$work" && { apt-get "${apt_options[@]}" source --download-only "sqlite3=$version" ||
    apt-get "${apt_options[@]}" source --download-only sqlite3; })
dpkg-source -x "$work"/sqlite3_*.dsc "$work/sqlite3"
# The amalgamation is one of the source tree's own targets; tclsh writes it.
(cd "$work/build" && ../sqlite3/configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$dest/"
rm -rf "$work"
