#!/usr/bin/env bash
# Peak memory: the largest resident set (max RSS) of the game in its window through the menu and one
# autoplayed match, against a bare SDL2 + OpenGL window opened the same way (build/gf_bare_window),
# both on Mesa's software renderer under Xvfb, in alternating rounds; prints each one's median and
# their ratio against the target of 1.3.
#   bench/peak_memory.sh [GAME_BINARY...]     (default: build/gearfling; ROUNDS=3)
#   GAME_ARGS="--frames 600" bench/peak_memory.sh     (another run in place of the match)
# Several binaries (a build before a change and one after) take turns with the bare window.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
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
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A peaks
game_run() {
  rm -rf "$WORK/data-$2"
  peak_mb "$1" "${GAME_ARGS[@]}" --data-dir "$WORK/data-$2"
}
for ((r = 1; r <= ROUNDS; ++r)); do
  b=$(peak_mb "$BARE")
  peaks[bare]="${peaks[bare]:-} $b"
  line="round $r: bare ${b} MB"
  i=0
  for bin in "$@"; do
    m=$(game_run "$bin" "$i")
    peaks[$bin]="${peaks[$bin]:-} $m"
    line="$line, $(basename "$(dirname "$bin")")/$(basename "$bin") ${m} MB"
    i=$((i + 1))
  done
  echo "$line"
done
bare=$(echo "${peaks[bare]}" | median)
status=0
echo "bare SDL2 + OpenGL window: median peak ${bare} MB"
for bin in "$@"; do
  m=$(echo "${peaks[$bin]}" | median)
  ratio=$(awk -v m="$m" -v b="$bare" 'BEGIN { printf "%.2f", m / b }')
  verdict=$(awk -v r="$ratio" -v t="$TARGET" 'BEGIN { print (r <= t) ? "meets" : "above" }')
  [ "$verdict" = above ] && status=1
  echo "$bin ${GAME_ARGS[*]}: median peak ${m} MB, ${ratio}x the bare window, $verdict the ${TARGET}x target"
done
exit $status
