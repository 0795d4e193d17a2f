#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed editor from an
# unrelated directory: it must find its data files and quit cleanly.
# Usage: installed_editor_test.sh BUILD_DIR INSTALLED_FILES_LIST
set -euo pipefail
build_dir=$1
file_list=$2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
while read -r f; do
    [ -e "$scratch/prefix/$f" ] || fail "not installed: $f"
done < "$file_list"

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
printf 'click 160 100\nwait 10\nsnapshot start.png\nclick 215 72\n' > script.txt
"$scratch/prefix/bin/brimlo" --headless --script script.txt
[ -s start.png ] || fail "no snapshot"
finish "installed editor ran"
