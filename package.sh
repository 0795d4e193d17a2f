#!/usr/bin/env bash
# Builds the Debian package of Brimlo from a Release build: ./package.sh
# The package lands in build-package/ as brimlo_VERSION_ARCH.deb; its path is printed last.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="$source_dir/build-package"

"$source_dir/tools/install_deps.sh" cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev \
    libcli11-dev dpkg-dev >&2
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLO_TESTS=OFF >&2
ninja -C "$build_dir" >&2
(cd "$build_dir" && cpack -G DEB >&2)
ls "$build_dir"/brimlo_*.deb
