#!/bin/bash
# The application's start-up and idle cost, measured on the built program
# (build/zorvex on its bundle):
#   start    wall time of `zorvex --frames 1` (start, start-up, first frame,
#            exit): an upper bound of start-to-first-frame; median of ROUNDS
#   idle     processor time (user + system) of the title screen left alone
#            for IDLE_SECONDS, less that of a run of one frame (start-up and
#            exit), as a share of one core
# under SDL's offscreen driver and, when xvfb-run is installed, on an X
# server under Xvfb (the X path includes presenting every frame).
#
#   bench/application.sh [BUILD_DIR]      (default: build)
#   env: ROUNDS=7  IDLE_SECONDS=5
set -eu

build=${1:-build}
app="$build/zorvex"
ROUNDS=${ROUNDS:-7}
IDLE_SECONDS=${IDLE_SECONDS:-5}
[ -x "$app" ] || { echo "no $app: build first (make build)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" ALSOFT_DRIVERS=null

# Runs "$@" and prints "real user sys" in seconds.
timed() {
    local TIMEFORMAT='%R %U %S'
    { time "$@" >/dev/null 2>&1; } 2>&1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
    local path=$1; shift
    local starts=() cpus=()
    for _ in $(seq "$ROUNDS"); do
        local t
        t=$(timed "$@" "$app" --frames 1)
        starts+=("$(echo "$t" | cut -d' ' -f1)")
        cpus+=("$(echo "$t" | awk '{ print $2 + $3 }')")
    done
    local start cpu
    start=$(printf '%s\n' "${starts[@]}" | median)
    cpu=$(printf '%s\n' "${cpus[@]}" | median)
    local idle
    idle=$(timed "$@" "$app" --seconds "$IDLE_SECONDS")
    echo "$path: start to first frame (and exit) ${start} s, ${cpu} s of processor time, median of $ROUNDS"
    echo "$idle" | awk -v s="$IDLE_SECONDS" -v p="$path" -v c="$cpu" \
        '{ printf "%s: idle title screen %.1f%% of a core (%.2f s of processor time over %d s, less %.2f s for start and exit)\n", p, 100 * ($2 + $3 - c) / s, $2 + $3, s, c }'
}

SDL_VIDEODRIVER=offscreen measure offscreen env SDL_VIDEODRIVER=offscreen
if command -v xvfb-run >/dev/null 2>&1; then
    # xvfb-run's own start is not the program's: the X server runs for the
    # whole loop and each run only connects.
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    DISPLAY=:97 measure xvfb env -u SDL_VIDEODRIVER DISPLAY=:97
    kill "$xvfb"
fi
