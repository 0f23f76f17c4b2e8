#!/bin/sh
# The sprite scene side by side with the peer engine: bench/sprites_bench
# (ours, motion by actions and from a Lua tick) and bench/sprites_peer
# (the peer engine, LÖVE), for each sprite count and presentation path
# (SDL's offscreen driver; an X server under Xvfb), runs interleaved
# ROUNDS times; prints every run, then the median frame rates and ratios.
#
#   bench/sprites_peer.sh [BUILD_DIR]        (default: build)
#   env: COUNTS="1000 10000"  PATHS="offscreen xvfb"  ROUNDS=3
#        WARMUP=1  SECONDS_MEASURED=4
#
# The peer runs only when `love` is installed. It is not a dependency of
# the system: install it for this script alone with
#   apt-get install -y --no-install-recommends love
# Xvfb (package xvfb) is needed for the X path.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
ours="$build/bench/sprites_bench"
COUNTS=${COUNTS:-"1000 10000"}
PATHS=${PATHS:-"offscreen xvfb"}
ROUNDS=${ROUNDS:-3}
WARMUP=${WARMUP:-1}
SECONDS_MEASURED=${SECONDS_MEASURED:-4}

[ -x "$ours" ] || { echo "no $ours: build first (make build)" >&2; exit 1; }
have_peer=0
if command -v love >/dev/null 2>&1; then have_peer=1; else
    echo "love is not installed: only our side runs (apt-get install -y --no-install-recommends love)" >&2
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
        env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1024x768x24" "$@"
    else
        env -u DISPLAY SDL_VIDEODRIVER=offscreen "$@"
    fi
}

results="$work/results"
: > "$results"
round=1
while [ "$round" -le "$ROUNDS" ]; do
    for path in $PATHS; do
        if [ "$path" = xvfb ] && ! command -v xvfb-run >/dev/null 2>&1; then
            echo "no xvfb-run: X path skipped" >&2; continue
        fi
        for n in $COUNTS; do
            for motion in actions lua; do
                line=$(run "$path" "$ours" --sprites "$n" --motion "$motion" \
                       --warmup "$WARMUP" --seconds "$SECONDS_MEASURED")
                echo "$path $line"
                fps=$(echo "$line" | sed -n 's/.* fps *\([0-9.]*\).*/\1/p')
                echo "$path $n $motion $fps" >> "$results"
            done
            if [ "$have_peer" = 1 ]; then
                # The peer's peak memory through time(1) when it is there.
                timed=""
                [ -x /usr/bin/time ] && timed="/usr/bin/time -f peak_rss_mb=%M -o $work/peak"
                line=$(run "$path" $timed love "$work/peer" "$n" "$WARMUP" "$SECONDS_MEASURED" \
                       2>/dev/null | grep '^fps' || true)
                peak=""
                [ -s "$work/peak" ] && peak=$(awk -F= '/peak_rss_mb/ {printf "peak_rss_mb %.0f", $2 / 1024}' "$work/peak")
                rm -f "$work/peak"
                echo "$path peer sprites $n $line $peak"
                fps=$(echo "$line" | sed -n 's/^fps *\([0-9.]*\).*/\1/p')
                [ -n "$fps" ] && echo "$path $n peer $fps" >> "$results"
            fi
        done
    done
    round=$((round + 1))
done

echo
echo "medians of $ROUNDS interleaved runs (frames per second; ratio = ours / peer)"
printf '%-10s %6s %10s %10s %10s %8s %8s\n' path sprites actions lua peer "ratio_a" "ratio_l"
for path in $PATHS; do
    for n in $COUNTS; do
        med() {
            awk -v p="$path" -v n="$n" -v k="$1" '$1==p && $2==n && $3==k {print $4}' "$results" \
                | sort -n | awk '{v[NR]=$1} END {if (NR) print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'
        }
        a=$(med actions); l=$(med lua); p=$(med peer)
        [ -n "$a" ] || continue
        if [ -n "$p" ]; then
            ra=$(awk -v x="$a" -v y="$p" 'BEGIN {printf "%.2f", x / y}')
            rl=$(awk -v x="$l" -v y="$p" 'BEGIN {printf "%.2f", x / y}')
        else p=-; ra=-; rl=-; fi
        printf '%-10s %6s %10s %10s %10s %8s %8s\n' "$path" "$n" "$a" "$l" "$p" "$ra" "$rl"
    done
done
