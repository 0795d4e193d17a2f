#!/usr/bin/env bash
# Builds Brimlo and runs the whole test suite: once normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz target briefly. Exits non-zero on any failure.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$source_dir"
jobs=$(nproc)

./tools/install_deps.sh cmake ninja-build g++ clang libclang-rt-14-dev pkg-config \
    libsdl2-dev libx11-dev libpng-dev nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev \
    libgif-dev libfreetype-dev giflib-tools imagemagick netpbm python3 python3-pil xvfb xauth \
    nasm fonts-dejavu-core fonts-terminus-otb xfonts-base xfonts-75dpi \
    desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db dpkg-dev lintian

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    ninja -C "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Release build and tests"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMLO_BENCH=ON

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DBRIMLO_SANITIZE=ON

echo "== Fuzz targets: corpus replay and a short run each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRIMLO_FUZZ=ON -DBRIMLO_TESTS=OFF
ninja -C build-fuzz -j "$jobs" fuzzers
./fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-30}"

echo "== All tests passed"
