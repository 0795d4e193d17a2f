#!/usr/bin/env bash
# Builds Brimlo if needed and starts it in the current directory: ./run.sh [args...]
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="$source_dir/build-release"

"$source_dir/tools/install_deps.sh" cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev nlohmann-json3-dev libcli11-dev \
    libgif-dev libfreetype-dev >&2
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLO_TESTS=OFF >&2
fi
ninja -C "$build_dir" brimlo >&2
exec "$build_dir/brimlo" "$@"
