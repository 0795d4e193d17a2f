#!/bin/sh
# Idle CPU of the editor in its window: starts it with the default poll delay, lets it
# settle, and reports the CPU time it used over a while as a percentage of one core.
#
#   bench/idle_cpu.sh [path/to/brimlo]        (default build/brimlo)
#
# Without a DISPLAY it starts its own Xvfb. SETTLE_SECONDS (3) and MEASURE_SECONDS (10)
# change the timing. With xdotool installed it clicks the title away first, so that the
# main loop is what is measured; otherwise the title screen's loop is.
set -eu

binary=${1:-build/brimlo}
settle=${SETTLE_SECONDS:-3}
measure=${MEASURE_SECONDS:-10}

if [ ! -x "$binary" ]; then
    echo "idle_cpu: no editor at $binary (build it first)" >&2
    exit 2
fi
binary_dir=$(cd "$(dirname "$binary")" && pwd)
binary_path="$binary_dir/$(basename "$binary")"

xvfb_pid=
editor_pid=
work_dir=$(mktemp -d)
cleanup() {
    if [ -n "$editor_pid" ] && kill -0 "$editor_pid" 2>/dev/null; then
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work_dir"
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number to the descriptor given.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work_dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    tries=0
    while [ ! -s "$work_dir/display" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "idle_cpu: Xvfb did not start" >&2
            exit 2
        fi
        sleep 0.1
    done
    DISPLAY=:$(cat "$work_dir/display")
    export DISPLAY
fi

# The editor finds its start-up files in its build directory.
cd "$binary_dir"
"$binary_path" >"$work_dir/editor.log" 2>&1 &
editor_pid=$!

if command -v xdotool >/dev/null 2>&1; then
    if window=$(timeout 10 xdotool search --sync --name "Brimlo V3.5" 2>/dev/null | head -n 1) && [ -n "$window" ]; then
        sleep 1
        xdotool mousemove --window "$window" 40 40 click 1 2>/dev/null || true
    fi
fi
sleep "$settle"

cpu_ticks() {
    # utime and stime: fields 14 and 15, counted after the command name in parentheses.
    sed 's/^.*) //' "/proc/$editor_pid/stat" | awk '{ print $12 + $13 }'
}

if ! kill -0 "$editor_pid" 2>/dev/null; then
    echo "idle_cpu: the editor ended early:" >&2
    cat "$work_dir/editor.log" >&2
    exit 1
fi
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep "$measure"
after=$(cpu_ticks)

awk -v used="$((after - before))" -v hz="$ticks_per_second" -v seconds="$measure" \
    'BEGIN { printf "idle CPU: %.1f %% of one core over %d s\n", 100 * used / hz / seconds, seconds }'
