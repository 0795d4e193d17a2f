#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed editor from an
# unrelated directory: it must find its data files and quit cleanly.
set -euo pipefail
build_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
for f in bin/brimlo share/brimlo/sprite.bin share/brimlo/default.pal share/brimlo/sans.zft share/brimlo/large.zft \
         share/applications/brimlo.desktop; do
    [ -e "$scratch/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
printf 'click 160 100\nwait 10\nsnapshot start.png\nclick 215 72\n' > script.txt
"$scratch/prefix/bin/brimlo" --headless --script script.txt
[ -s start.png ] || { echo "no snapshot"; exit 1; }
echo "installed editor ran"
