#!/usr/bin/env bash
# Peak memory: the largest resident set (max RSS) of the game in its window through the menu and one
# autoplayed match, against a bare SDL2 + OpenGL window opened the same way (build/gf_bare_window),
# both on Mesa's software renderer under Xvfb, in alternating rounds; prints each one's median and
# their ratio against the target of 1.3, and a floor beside them (below).
#   bench/peak_memory.sh [GAME_BINARY...]     (default: build/gearfling; ROUNDS=3)
#   GAME_ARGS="--frames 600" bench/peak_memory.sh     (another run in place of the match)
# Several binaries (a build before a change and one after) take turns with the bare window.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/window_rounds.sh
source "$GF_ROOT/bench/window_rounds.sh"
window_bench_setup "$@"
ROUNDS=${ROUNDS:-3}
TARGET=1.3
BARE="${BARE:-$GF_ROOT/build/gf_bare_window}"
read -r -a GAME_ARGS <<<"${GAME_ARGS:---autoplay --matches 1 --seed 5}"
[ $# -eq 0 ] && set -- "$GF_ROOT/build/gearfling"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Max RSS of the command in MB, as the kernel counted it for the process; a failed run says so.
peak_mb() {
  /usr/bin/time -f "%M" -o "$WORK/rss" "$@" >/dev/null 2>&1 || echo "(exit $?: $*)" >&2
  tail -n 1 "$WORK/rss" | awk '{ printf "%.1f", $1 / 1024 }'
}

game_run() {
  rm -rf "$WORK/data-$2"
  peak_mb "$1" "${GAME_ARGS[@]}" --data-dir "$WORK/data-$2"
}
bare_run() { peak_mb "$BARE"; }
# The floor: the same bare window whose first frame also links as many shader programs as the game
# uses here (the six a match without water draws with) and draws one small triangle with each;
# FLOOR_DRAW=0 leaves it out.
FLOOR_DRAW=${FLOOR_DRAW:-6}
if [ "$FLOOR_DRAW" -gt 0 ]; then floor_run() { peak_mb "$BARE" --draw "$FLOOR_DRAW"; }; fi
alternate_rounds " MB" "$@"
describe_bare() { echo "bare SDL2 + OpenGL window: median peak $1 MB"; }
describe_floor() { echo "floor, the bare window drawing with $FLOOR_DRAW shader programs: median peak $1 MB, $2x the bare window"; }
describe() { echo "$1 ${GAME_ARGS[*]}: median peak $2 MB, $3x the bare window, $4 the ${TARGET}x target"; }
report_ratios "$@"
