#!/usr/bin/env bash
# Idle cost: the share of one core the window game uses while it stands on its main menu untouched,
# beside a bare SDL2 + OpenGL window that only sleeps on its events (build/gf_bare_window --idle),
# read from each process's processor time in /proc over the same spans, in alternating rounds.
#   bench/idle_cpu.sh [GAME_BINARY...]   (default: build/gearfling; ROUNDS=3 SPAN=10 WARMUP=8 REST_AT=30)
# Two spans of SPAN seconds in each run: from WARMUP seconds after the start (the menu calm, its
# motion shown at a lower picture rate) and from REST_AT (the menu left alone long enough for its
# decorative motion to have come to rest). Several binaries (a build before a change and one after)
# take turns with the bare window. Counts every thread of the process, the GL driver's own included;
# under Xvfb that is Mesa's software rasteriser.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/window_rounds.sh
source "$GF_ROOT/bench/window_rounds.sh"
window_bench_setup "$@"
export GEARFLING_ASSETS=${GEARFLING_ASSETS:-$GF_ROOT/assets}
ROUNDS=${ROUNDS:-3}
SPAN=${SPAN:-10}
WARMUP=${WARMUP:-8}
REST_AT=${REST_AT:-30}
BARE="${BARE:-$GF_ROOT/build/gf_bare_window}"
[ $# -eq 0 ] && set -- "$GF_ROOT/build/gearfling"
if awk -v w="$WARMUP" -v s="$SPAN" -v r="$REST_AT" 'BEGIN { exit !(w + s > r) }'; then
  echo "idle_cpu.sh: REST_AT ($REST_AT) must come after WARMUP + SPAN ($WARMUP + $SPAN)" >&2
  exit 2
fi
WORK="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT
TICKS=$(getconf CLK_TCK)

# User plus system processor ticks of a process and all its threads.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# The share of a core the process used over the next SPAN seconds.
span_share() {
  local a b t0 t1
  a=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep "$SPAN"
  b=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  awk -v a="$a" -v b="$b" -v t="$TICKS" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / t / (e - s) }'
}
# Starts a program and prints its share of a core over the calm span and over the rest span
# ("-1 -1" when it did not last).
idle_shares() {
  "$@" >/dev/null 2>&1 &
  pid=$!
  local start calm rest
  start=$(date +%s.%N)
  sleep "$WARMUP"
  if ! kill -0 "$pid" 2>/dev/null; then
    pid=""
    echo "-1 -1"
    return
  fi
  calm=$(span_share)
  sleep "$(awk -v s="$start" -v r="$REST_AT" -v n="$(date +%s.%N)" 'BEGIN { w = s + r - n; printf "%.3f", (w > 0 ? w : 0) }')"
  rest=$(span_share)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "$calm $rest"
}

declare -A calms rests
for ((r = 1; r <= ROUNDS; ++r)); do
  read -r c s < <(idle_shares "$BARE" --idle)
  calms[bare]="${calms[bare]:-} $c"
  rests[bare]="${rests[bare]:-} $s"
  line="round $r (calm/rest): bare $c/$s"
  i=0
  for bin in "$@"; do
    data="$WORK/data-$i"
    read -r c s < <(idle_shares "$bin" --data-dir "$data")
    flag=""
    # A window that lost the focus pauses the game and would read as idle for the wrong reason.
    if grep -q "window: game hidden" "$data/gearfling.log" 2>/dev/null; then flag="(hidden!)"; fi
    calms[$bin]="${calms[$bin]:-} $c"
    rests[$bin]="${rests[$bin]:-} $s"
    line="$line, $bin $c/$s$flag"
    i=$((i + 1))
  done
  echo "$line"
done
echo "bare SDL2 + OpenGL window sleeping on its events: median $(echo "${calms[bare]}" | median) / $(echo "${rests[bare]}" | median) of a core"
for bin in "$@"; do
  echo "$bin on its main menu: median $(echo "${calms[$bin]}" | median) of a core calm (from ${WARMUP} s, over ${SPAN} s), $(echo "${rests[$bin]}" | median) at rest (from ${REST_AT} s)"
done
