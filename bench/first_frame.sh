#!/usr/bin/env bash
# Start-up: milliseconds from launching the game until its window shows the first frame, against a
# bare SDL2 + OpenGL window opened the same way (build/gf_bare_window), in alternating rounds; prints
# each one's median and their ratio against the target of 1.3.
#   bench/first_frame.sh [GAME_BINARY...]     (default: build/gearfling; ROUNDS=9)
# Several binaries (a build before a change and one after) take turns with the bare window.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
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
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times
game_run() { first_frame "$1" --frames 1 --frame-stats --data-dir "$WORK/data-$2"; }
# One start of each first: the data folder made, the files in the page cache.
i=0
for bin in "$@"; do game_run "$bin" "$i" >/dev/null; i=$((i + 1)); done
first_frame "$BARE" >/dev/null
for ((r = 1; r <= ROUNDS; ++r)); do
  line="round $r:"
  b=$(first_frame "$BARE")
  times[bare]="${times[bare]:-} $b"
  line="$line bare ${b} ms"
  i=0
  for bin in "$@"; do
    t=$(game_run "$bin" "$i")
    times[$bin]="${times[$bin]:-} $t"
    line="$line, $(basename "$(dirname "$bin")")/$(basename "$bin") ${t} ms"
    i=$((i + 1))
  done
  echo "$line"
done
bare=$(echo "${times[bare]}" | median)
status=0
echo "bare SDL2 + OpenGL window: median ${bare} ms to the first frame"
for bin in "$@"; do
  m=$(echo "${times[$bin]}" | median)
  ratio=$(awk -v m="$m" -v b="$bare" 'BEGIN { printf "%.2f", m / b }')
  verdict=$(awk -v r="$ratio" -v t="$TARGET" 'BEGIN { print (r <= t) ? "meets" : "above" }')
  [ "$verdict" = above ] && status=1
  echo "$bin: median ${m} ms to the first frame, ${ratio}x the bare window, $verdict the ${TARGET}x target"
done
exit $status
