#!/usr/bin/env bash
# Makes the Debian package from build/ (which ./test.sh has built), checks it as Debian's tools do, then
# installs it on this machine, runs what it installed and removes it again, checking nothing is left.
# Needs root, or sudo, to install.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-packages.sh
install_missing lintian appstream desktop-file-utils man-db dpkg-dev
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# The check ends by removing the package: it must not take away a Dossaro someone installed.
if [ "$(dpkg-query -W -f='${db:Status-Status}' dossaro 2>/dev/null || true)" = installed ]; then
    echo "dossaro is installed on this machine; remove it first (this check installs and removes it)" >&2
    exit 1
fi

rm -f build/dossaro_*.deb
cmake --build build --target package
deb=$(realpath build/dossaro_*.deb)
echo "package: $deb, $(stat -c %s "$deb") bytes"
dpkg-deb --contents "$deb"

# Errors fail; warnings and notes are shown.
lintian --fail-on error --display-info "$deb"
# The metadata and the menu entry as the package holds them, and (validate-tree) whether the entry the
# metadata names is there.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop

# Those of the paths read on standard input that are "absent" or "present", as asked.
paths_that_are() {
    local wanted=$1 path state
    while read -r path; do
        state=absent
        [ ! -e "$path" ] || state=present
        [ "$state" != "$wanted" ] || echo "$path"
    done
}

# What installing adds: the package's files and the folders that are its alone.
paths=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|\(.\)/$|\1|')
added=$(paths_that_are absent <<<"$paths")
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
missing=$(paths_that_are absent <<<"$paths")
[ -z "$missing" ] || { echo "not installed: $missing" >&2; exit 1; }
[ "$(command -v dossaro)" = /usr/bin/dossaro ] && [ "$(command -v dossaro-cli)" = /usr/bin/dossaro-cli ]
version=$(dpkg-deb --field "$deb" Version)
[ "$(/usr/bin/dossaro --version)" = "dossaro $version" ]
[ "$(/usr/bin/dossaro-cli --version)" = "dossaro-cli $version" ]
[ "$(man -w dossaro-cli)" = /usr/share/man/man1/dossaro-cli.1.gz ]
[ "$(man -w dossaro)" = /usr/share/man/man1/dossaro.1.gz ]
# The page reads without a warning from the installed file.
MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 dossaro-cli >/dev/null

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q dossaro
left=$(paths_that_are present <<<"$added")
[ -z "$left" ] || { echo "apt-get remove left behind: $left" >&2; exit 1; }
status=$(dpkg-query -W -f='${db:Status-Status}' dossaro 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || { echo "dpkg still knows dossaro: $status" >&2; exit 1; }
echo "the package installs, runs and is removed cleanly"
