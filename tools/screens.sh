#!/usr/bin/env bash
# Writes a set of screenshots of the game into BUILD/screens/ using only the program's own
# headless driver (and, for the two long games, the flow-screens tool).
#
#   tools/screens.sh [BUILD]        BUILD defaults to "build"; needs bin/xalvor and bin/flow-screens
#
# Every run gets a fresh data folder and English texts. Tap positions are read from the
# driver's own dump (the Ground0c floors give the column x, the Plateau node the board's y),
# so they follow the layout of each screen size. Needs only bash, grep and sed.
set -euo pipefail

build=${1:-build}
xalvor=$build/bin/xalvor
flow=$build/bin/flow-screens
[[ -x $xalvor ]] || { echo "screens: $xalvor not found (build the xalvor target)" >&2; exit 1; }
mkdir -p "$build/screens"
out=$(cd "$build/screens" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run SIZE SCENE: runs the script on stdin in a new data folder; SCENE may be empty (first scene).
run() {
    local size=$1 scene=$2 data
    data=$(mktemp -d "$work/data-XXXXXX")
    local args=(--headless --data "$data" --size "$size" --lang en --seed 1 --script -)
    [[ -n $scene ]] && args+=(--scene "$scene")
    "$xalvor" "${args[@]}"
}

# node COORD NAME: the x or y of a node in the dump on stdin.
node() {
    local pair
    pair=$(grep -o "\"name\":\"$2\",\"kind\":\"[a-z]*\",\"x\":[-0-9.e+]*,\"y\":[-0-9.e+]*" | head -n1) || true
    [[ -n $pair ]] || { echo "screens: no node $2 in the dump" >&2; exit 1; }
    if [[ $1 == x ]]; then sed -E 's/.*"x":([^,]*),.*/\1/' <<<"$pair"; else sed -E 's/.*"y":(.*)$/\1/' <<<"$pair"; fi
}

# board SIZE: sets col[1..7] (column x) and row (board y) for a two-player game at SIZE.
declare -a col
row=0
board() {
    local dump c
    dump=$(printf 'frames 1\ndump\nquit\n' | run "$1" JeuDouble)
    for c in 1 2 3 4 5 6 7; do col[c]=$(node x "Ground0$c" <<<"$dump"); done
    row=$(node y Plateau <<<"$dump")
}

# taps C...: a tap on each column with time for the token to fall and settle.
taps() {
    local c
    for c in "$@"; do
        echo "tap ${col[c]} $row"
        echo "wait 2"
    done
}

shot() { echo "screenshot $out/$1"; }

# expect WHAT FIELD VALUE: checks a field of the dump on stdin, so that a change of timing shows
# as an error here rather than as a picture of the wrong moment.
expect() {
    grep "\"$2\":$3[,}]" >/dev/null || { echo "screens: $1: expected $2 = $3" >&2; exit 1; }
}

# First frame of each game scene.
for scene in Jeu JeuDouble JeuOnline; do
    for size in 320x480 375x667 768x1024; do
        { echo "frames 1"; shot "$scene-$size.png"; echo quit; } | run "$size" "$scene" >/dev/null
    done
done

# Two-player game: the countdown takes about 6.5 s before the first player may play.
for size in 375x667 768x1024; do
    board "$size"
    {   # a finger held over column 3: the column lit and its token hanging
        echo "wait 6.6"
        echo "down ${col[3]} $row"
        echo "frames 3"
        shot "highlight-$size.png"
        echo quit
    } | run "$size" JeuDouble >/dev/null
    {   # several columns three to six tokens high, no line of four
        echo "wait 6.6"
        taps 4 4 4 4 4 3 3 3 5 5 5 5 2 2 2 6 6 6 4 3
        echo "wait 1"
        shot "stacked-$size.png"
        echo dump
        echo quit
    } | run "$size" JeuDouble | expect "stacked-$size" NombreJetons 20
    {   # a vertical four in column 1; the outline fades in after the last token lands
        echo "wait 6.6"
        taps 1 2 1 2 1 2
        echo "tap ${col[1]} $row"
        echo "wait 2.2"
        shot "won-$size.png"
        echo dump
        echo quit
    } | run "$size" JeuDouble | expect "won-$size" ScoreJoueur 1
done

# One-player game: the countdown's "3" shows from about 2.2 s; the player's move clock
# starts at about 6.2 s.
{ echo "wait 2.3"; shot countdown.png; echo quit; } | run 375x667 Jeu >/dev/null
{ echo "wait 8"; shot move-clock.png; echo quit; } | run 375x667 Jeu >/dev/null

# Menu, settings panel and language grid (buttons found from the menu's dump).
menu=$(printf 'frames 1\ndump\nquit\n' | run 375x667 "")
sx=$(node x BoutonParametre <<<"$menu")
sy=$(node y BoutonParametre <<<"$menu")
{ echo "frames 10"; shot menu.png; echo quit; } | run 375x667 "" >/dev/null
settings=$(printf 'frames 1\ntap %s %s\nframes 10\ndump\nquit\n' "$sx" "$sy" | run 375x667 "")
lx=$(node x BoutonAide <<<"$settings")
ly=$(node y BoutonAide <<<"$settings")
{
    echo "frames 1"
    echo "tap $sx $sy"
    echo "frames 10"
    shot settings.png
    echo "tap $lx $ly"
    echo "frames 10"
    shot languages.png
    echo quit
} | run 375x667 "" >/dev/null

# A won level and the end of a two-player series need long games: flow-screens plays them.
if [[ -x $flow ]]; then
    "$flow" "$work/flow"
    cp "$work/flow/level-won.png" "$work/flow/series-end.png" "$out/"
else
    echo "screens: $flow not found; level-won.png and series-end.png skipped" >&2
fi

echo "screens written to $out"
