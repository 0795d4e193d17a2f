#!/bin/sh
# Replays every fuzz target's seed corpus, then fuzzes each target for SECONDS seconds on a
# scratch copy of its seeds (the seeds in the tree stay as they are). Exits non-zero when
# any target crashes; the input that crashed it is kept in BUILD_DIR/fuzz-artifacts/.
#
# usage: fuzz/run.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build configured with CC=clang CXX=clang++ -DBRIMLO_FUZZ=ON
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$1
seconds=$2
case $seconds in
    '' | *[!0-9]*) echo "$0: SECONDS must be a whole number" >&2; exit 2 ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brimlo-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

failed=0
ran=0
# The targets land in BUILD_DIR/fuzz or, with the project's single output directory, in
# BUILD_DIR itself.
for target in "$build"/fuzz/fuzz_* "$build"/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    name=${name#fuzz_}
    seeds=$here/corpus/$name
    ran=$((ran + 1))

    echo "== $name: replaying the seeds"
    if [ -d "$seeds" ] && [ -n "$(ls -A "$seeds")" ]; then
        if ! "$target" -timeout=10 "$seeds"/*; then
            echo "== $name: a seed fails" >&2
            failed=1
            continue
        fi
    else
        echo "== $name: no seeds in $seeds"
    fi

    echo "== $name: fuzzing for $seconds s"
    work=$scratch/$name
    mkdir -p "$work"
    if [ -d "$seeds" ]; then cp -R "$seeds"/. "$work"/; fi
    if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$work"; then
        echo "== $name: crashed; see $artifacts" >&2
        failed=1
    fi
done

if [ "$ran" -eq 0 ]; then
    echo "$0: no fuzz targets in $build (configure with -DBRIMLO_FUZZ=ON and build them)" >&2
    exit 2
fi
exit $failed
