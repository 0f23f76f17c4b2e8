#!/bin/sh
# The sprite scene against the floor and the peer engine. For each sprite
# count and presentation path (SDL's offscreen driver; an X server under
# Xvfb), runs interleaved ROUNDS times:
#   actions   bench/sprites_bench, motion by actions
#   lua       bench/sprites_bench, motion from the game's Lua tick
#   floor     bench/sprites_floor_bench: the same sprites drawn by a minimal
#             program (one client-side array, one draw a frame) with our
#             window, presentation and allocator settings
#   peer      the peer engine (LÖVE) on bench/sprites_peer
#   peer_thr  the peer with our allocator thresholds (GLIBC_TUNABLES set to
#             what platform::tuneAllocator sets with mallopt)
# Prints every run, then the medians: frames per second, the main thread's
# processor time per frame (ms) and the peak resident memory (MB) of each,
# and the ratios ours / floor and ours / peer.
#
#   bench/sprites_peer.sh [BUILD_DIR]        (default: build)
#   env: COUNTS="1000 10000"  PATHS="offscreen xvfb"  ROUNDS=3
#        WARMUP=1  SECONDS_MEASURED=4
#        PIN="taskset -c 0-5" (a command every run goes through; unset: none)
#
# The peer runs only when `love` is installed. It is not a dependency of
# the system: install it for this script alone with
#   apt-get install -y --no-install-recommends love
# Xvfb (package xvfb) is needed for the X path; /usr/bin/time (package
# time) for the peer's peak memory.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
ours="$build/bench/sprites_bench"
floor="$build/bench/sprites_floor_bench"
COUNTS=${COUNTS:-"1000 10000"}
PATHS=${PATHS:-"offscreen xvfb"}
ROUNDS=${ROUNDS:-3}
WARMUP=${WARMUP:-1}
SECONDS_MEASURED=${SECONDS_MEASURED:-4}
PIN=${PIN-}
# What platform::tuneAllocator sets: mmap threshold 32 MiB, trim threshold 64 MiB.
THRESHOLDS="glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864"

for program in "$ours" "$floor"; do
    [ -x "$program" ] || { echo "no $program: build first (make build)" >&2; exit 1; }
done
have_peer=0
if command -v love >/dev/null 2>&1; then have_peer=1; else
    echo "love is not installed: the peer does not run (apt-get install -y --no-install-recommends love)" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/peer"
cp "$here/sprites_peer/main.lua" "$here/sprites_peer/conf.lua" \
   "$here/sprites/textures/ring.png" "$work/peer/"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null

# run PATH COMMAND...: the command under the presentation path.
run() {
    path=$1; shift
    if [ "$path" = xvfb ]; then
        $PIN env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1024x768x24" "$@"
    else
        $PIN env -u DISPLAY SDL_VIDEODRIVER=offscreen "$@"
    fi
}

# field NAME LINE: the number after NAME in LINE (empty when absent).
field() {
    echo "$2" | sed -n "s/.* $1 *\([0-9.][0-9.]*\).*/\1/p"
}

results="$work/results"
: > "$results"
# record PATH N KIND LINE: prints the run, keeps fps, main ms and peak MB.
record() {
    echo "$1 $4"
    fps=$(field fps " $4"); main=$(field main " $4"); peak=$(field peak_rss_mb " $4")
    [ -n "$fps" ] && echo "$1 $2 $3 $fps ${main:--} ${peak:--}" >> "$results"
    return 0
}

# peer PATH N KIND [ENV...]: one run of the peer, with its peak memory.
peer() {
    path=$1 n=$2 kind=$3; shift 3
    timed=""
    [ -x /usr/bin/time ] && timed="/usr/bin/time -f peak_rss_kb=%M -o $work/peak"
    line=$(run "$path" env "$@" $timed love "$work/peer" "$n" "$WARMUP" "$SECONDS_MEASURED" \
           2>/dev/null | grep '^fps' || true)
    peak=""
    [ -s "$work/peak" ] && peak=$(awk -F= '/peak_rss_kb/ {printf "peak_rss_mb %.1f", $2 / 1024}' "$work/peak")
    rm -f "$work/peak"
    record "$path" "$n" "$kind" "$kind sprites $n $line $peak"
}

round=1
while [ "$round" -le "$ROUNDS" ]; do
    for path in $PATHS; do
        if [ "$path" = xvfb ] && ! command -v xvfb-run >/dev/null 2>&1; then
            echo "no xvfb-run: X path skipped" >&2; continue
        fi
        for n in $COUNTS; do
            for motion in actions lua; do
                record "$path" "$n" "$motion" "$(run "$path" "$ours" --sprites "$n" \
                    --motion "$motion" --warmup "$WARMUP" --seconds "$SECONDS_MEASURED")"
            done
            record "$path" "$n" floor "$(run "$path" "$floor" --sprites "$n" \
                --warmup "$WARMUP" --seconds "$SECONDS_MEASURED")"
            if [ "$have_peer" = 1 ]; then
                peer "$path" "$n" peer GLIBC_TUNABLES=
                peer "$path" "$n" peer_thr GLIBC_TUNABLES="$THRESHOLDS"
            fi
        done
    done
    round=$((round + 1))
done

# med PATH N KIND COLUMN: the median of a column (4 fps, 5 main, 6 peak).
med() {
    awk -v p="$1" -v n="$2" -v k="$3" -v c="$4" '$1==p && $2==n && $3==k && $c!="-" {print $c}' \
        "$results" | sort -n |
        awk '{v[NR]=$1} END {if (NR) print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'
}
ratio() {
    if [ -n "$1" ] && [ -n "$2" ]; then awk -v x="$1" -v y="$2" 'BEGIN {printf "%.2f", x / y}'
    else echo -; fi
}

echo
echo "medians of $ROUNDS interleaved runs: frames per second, main thread ms per frame, peak MB"
printf '%-10s %7s %-9s %8s %8s %8s\n' path sprites program fps main_ms peak_mb
for path in $PATHS; do
    for n in $COUNTS; do
        for kind in actions lua floor peer peer_thr; do
            f=$(med "$path" "$n" "$kind" 4)
            [ -n "$f" ] || continue
            m=$(med "$path" "$n" "$kind" 5); p=$(med "$path" "$n" "$kind" 6)
            printf '%-10s %7s %-9s %8s %8s %8s\n' "$path" "$n" "$kind" "$f" "${m:--}" "${p:--}"
        done
    done
done
echo
echo "ratios of the medians (ours = actions, ours_lua = lua): main ms ours / floor,"
echo "fps ours / floor, fps ours / peer, fps ours / peer with our thresholds"
printf '%-10s %7s %10s %14s %9s %8s %12s %9s\n' path sprites main/floor main_lua/floor \
    fps/floor fps/peer fps/peer_thr fps_lua/peer
for path in $PATHS; do
    for n in $COUNTS; do
        fa=$(med "$path" "$n" actions 4)
        [ -n "$fa" ] || continue
        printf '%-10s %7s %10s %14s %9s %8s %12s %9s\n' "$path" "$n" \
            "$(ratio "$(med "$path" "$n" actions 5)" "$(med "$path" "$n" floor 5)")" \
            "$(ratio "$(med "$path" "$n" lua 5)" "$(med "$path" "$n" floor 5)")" \
            "$(ratio "$fa" "$(med "$path" "$n" floor 4)")" \
            "$(ratio "$fa" "$(med "$path" "$n" peer 4)")" \
            "$(ratio "$fa" "$(med "$path" "$n" peer_thr 4)")" \
            "$(ratio "$(med "$path" "$n" lua 4)" "$(med "$path" "$n" peer 4)")"
    done
done
