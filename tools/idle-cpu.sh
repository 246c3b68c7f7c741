#!/usr/bin/env bash
# Measures the windowed game under a virtual X display (Xvfb): the processor time it uses and
# the frames it draws per second while idle at the menu and in a game waiting for the player's
# move (the move clock running), its start-up time to the first frame, and its resident memory.
#
#   tools/idle-cpu.sh [BUILD] [SECONDS]    BUILD defaults to "build", SECONDS (per state) to 10
#
# Needs Xvfb. The frame counts come from the game itself: with XALVOR_VERBOSE=1 it prints its
# update and drawn-frame counts on SIGUSR1. Every run gets a fresh data folder.
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
xalvor=$build/bin/xalvor
[[ -x $xalvor ]] || { echo "idle-cpu: $xalvor not found (build the xalvor target)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
game=
cleanup() {
    [[ -n $game ]] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A virtual display on a free number (Xvfb picks it and writes it to the given descriptor).
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "idle-cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
unset WAYLAND_DISPLAY

# cpu PID: nanoseconds its threads have run so far (the scheduler's exact count).
cpu() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%d\n", ns}'; }
# frames LOG: "seconds updates drawn" of the second statistics line (the measured stretch).
frames() { grep 'frames in' "$1" | sed -n 2p | sed -E 's/.*frames in ([0-9.e+-]+) s: ([0-9]+) updates, ([0-9]+) drawn/\1 \2 \3/'; }

# measure NAME WARMUP ARGS...: starts the game, waits WARMUP seconds, then measures SECONDS.
measure() {
    local name=$1 warmup=$2
    shift 2
    local data log
    data=$(mktemp -d "$work/data-XXXXXX")
    log=$work/$name.log
    XALVOR_VERBOSE=1 "$xalvor" --data "$data" --lang en "$@" >/dev/null 2>"$log" &
    game=$!
    sleep "$warmup"
    kill -USR1 "$game"
    local before after rss
    before=$(cpu "$game")
    sleep "$seconds"
    after=$(cpu "$game")
    kill -USR1 "$game"
    sleep 0.2
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$game/status")
    kill "$game"
    wait "$game" || true
    game=
    read -r span updates drawn < <(frames "$log")
    awk -v n="$name" -v c=$((after - before)) -v s="$seconds" -v t="$span" -v u="$updates" -v d="$drawn" -v r="$rss" \
        'BEGIN { printf "%-27s %5.1f %% of a core  %5.1f updates/s  %5.1f frames drawn/s  %5.1f MB resident\n",
                 n, 100 * c / 1e9 / s, u / t, d / t, r / 1024 }'
}

# Start-up: from launch to the first frame on screen (wall clock, and the processor time it
# took, which a busy machine does not inflate), best of five.
best=
TIMEFORMAT='%R %U %S'
for _ in 1 2 3 4 5; do
    data=$(mktemp -d "$work/start-XXXXXX")
    read -r real user sys < <({ time XALVOR_EXIT_AFTER_FIRST_FRAME=1 "$xalvor" --data "$data" --lang en >/dev/null 2>&1; } 2>&1)
    took=$(awk -v r="$real" 'BEGIN { printf "%d", r * 1000 }')
    if [[ -z $best || $took -lt $best ]]; then
        best=$took
        bestCpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
    fi
done
echo "start-up to first frame     ${best} ms (${bestCpu} ms of processor time; best of 5)"

measure "menu, idle" 3
measure "game, waiting for a move" 5 --scene Jeu
