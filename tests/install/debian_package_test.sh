#!/usr/bin/env bash
# Builds the Debian package from the build directory and checks it: its control fields,
# that it holds every installed file, and lintian. As root in a throwaway environment (CI
# set to "true"), it also installs the package with apt-get, starts the menu entry's
# command on a bank, and removes the package again, leaving none of its files behind.
# Usage: debian_package_test.sh BUILD_DIR INSTALLED_FILES_LIST VERSION
set -euo pipefail
build_dir=$1
file_list=$2
version=$3
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (the package dpkg-dev is not installed)"; exit 0; }
done
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.txt" 2>&1 ||
    { cat "$scratch/cpack.txt"; exit 1; }
deb=$(ls "$scratch"/out/brimlo_*.deb)
[ "$(basename "$deb")" = "brimlo_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

# --- Control fields ----------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brimlo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# Computed from the programs' libraries, with versions.
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
    [[ ", $depends" == *", $library (>= "* ]] || fail "Depends lacks $library: $depends"
done

# --- Contents: every installed file under /usr, nothing else outside it ----------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents.txt"
while read -r f; do
    grep -qx "usr/$f" "$scratch/contents.txt" || fail "the package lacks usr/$f"
done <"$file_list"
outside=$(grep -v '^usr/' "$scratch/contents.txt" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# --- lintian ------------------------------------------------------------------------
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1 || fail "lintian: $(cat "$scratch/lintian.txt")"
    grep '^E:' "$scratch/lintian.txt" && fail "lintian reports errors"
else
    echo "SKIP: lintian (the package lintian is not installed)"
fi

# --- Install, start and remove, only where the machine is ours to change ---------------
if [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; then
    echo "SKIP: installing the package (only as root with CI=true)"
elif dpkg-query -W -f='${Status}' brimlo 2>/dev/null | grep -q "install ok installed"; then
    echo "SKIP: installing the package (brimlo is already installed here)"
else
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq "$deb" >"$scratch/apt.txt" 2>&1 || fail "apt-get install: $(cat "$scratch/apt.txt")"
    dpkg -L brimlo >"$scratch/installed.txt"
    # The menu entry's command, with the file it was given and the options of a scripted run.
    exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/brimlo.desktop)
    mkdir "$scratch/run"
    cd "$scratch/run"
    printf '\003\000 Sprite File ' >bank.spr
    head -c 768 /dev/zero >>bank.spr
    printf '\001\000\001\000\002\000\001\000\007\007' >>bank.spr  # one slot of 2 x 1 pixels
    printf 'click 160 100\nwait 10\nsnapshot start.png\nclick 215 72\n' >script.txt
    read -r -a words <<<"${exec_line//%f/bank.spr}"
    "${words[0]}" --headless --script script.txt "${words[@]:1}" >"$scratch/run.txt" 2>&1 ||
        fail "the menu command failed: $(cat "$scratch/run.txt")"
    [ -s start.png ] || fail "the menu command showed nothing"
    [ ! -s "$scratch/run.txt" ] || fail "the menu command complained: $(cat "$scratch/run.txt")"
    cd /
    apt-get remove --purge -y -qq brimlo >"$scratch/apt.txt" 2>&1 || fail "apt-get remove: $(cat "$scratch/apt.txt")"
    while read -r f; do
        [ -d "$f" ] || [ ! -e "$f" ] || fail "left behind: $f"
    done <"$scratch/installed.txt"
fi

finish "package checked"
