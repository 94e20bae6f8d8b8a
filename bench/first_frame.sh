#!/usr/bin/env bash
# Start-up: milliseconds from launching the game until its window shows the first frame, against a
# bare SDL2 + OpenGL window opened the same way (build/gf_bare_window), in alternating rounds; prints
# each one's median and their ratio against the target of 1.3, and a floor beside them (below).
#   bench/first_frame.sh [GAME_BINARY...]     (default: build/gearfling; ROUNDS=9)
# Several binaries (a build before a change and one after) take turns with the bare window.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/window_rounds.sh
source "$GF_ROOT/bench/window_rounds.sh"
window_bench_setup "$@"
ROUNDS=${ROUNDS:-9}
TARGET=1.3
BARE="${BARE:-$GF_ROOT/build/gf_bare_window}"
[ $# -eq 0 ] && set -- "$GF_ROOT/build/gearfling"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

now_ms() { date +%s%3N; }
# Milliseconds from launch to the first frame the program reports.
first_frame() {
  local t0 out
  t0=$(now_ms)
  out=$("$@" 2>/dev/null | sed -n 's/.*"first_frame_unix_ms": \([0-9.]*\).*/\1/p' | head -1)
  awk -v a="$t0" -v b="${out:-0}" 'BEGIN { printf "%.1f", (b > 0) ? b - a : -1 }'
}

game_run() { first_frame "$1" --frames 1 --frame-stats --data-dir "$WORK/data-$2"; }
# One start of each first: the data folder made, the files in the page cache.
i=0
for bin in "$@"; do game_run "$bin" "$i" >/dev/null; i=$((i + 1)); done
first_frame "$BARE" >/dev/null
bare_run() { first_frame "$BARE"; }
# The floor: the same bare window whose first frame also links as many shader programs as the game
# uses here (the two its first picture, the loading screen, draws with) and draws one small triangle
# with each; FLOOR_DRAW=0 leaves it out.
FLOOR_DRAW=${FLOOR_DRAW:-2}
if [ "$FLOOR_DRAW" -gt 0 ]; then floor_run() { first_frame "$BARE" --draw "$FLOOR_DRAW"; }; fi
alternate_rounds " ms" "$@"
describe_bare() { echo "bare SDL2 + OpenGL window: median $1 ms to the first frame"; }
describe_floor() { echo "floor, the bare window drawing with $FLOOR_DRAW shader programs: median $1 ms, $2x the bare window"; }
describe() { echo "$1: median $2 ms to the first frame, $3x the bare window, $4 the ${TARGET}x target"; }
report_ratios "$@"
