#!/usr/bin/env bash
# Idle cost: the share of one core the window game uses while it stands on its main menu untouched,
# beside a bare SDL2 + OpenGL window that only sleeps on its events (build/gf_bare_window --idle),
# read from each process's processor time in /proc over the same span, in alternating rounds.
#   bench/idle_cpu.sh [GAME_BINARY...]     (default: build/gearfling; ROUNDS=3 SPAN=10 WARMUP=8)
# Several binaries (a build before a change and one after) take turns with the bare window. Counts
# every thread of the process, the GL driver's own included; under Xvfb that is Mesa's software
# rasteriser.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/window_rounds.sh
source "$GF_ROOT/bench/window_rounds.sh"
window_bench_setup "$@"
export GEARFLING_ASSETS=${GEARFLING_ASSETS:-$GF_ROOT/assets}
ROUNDS=${ROUNDS:-3}
SPAN=${SPAN:-10}
WARMUP=${WARMUP:-8}
BARE="${BARE:-$GF_ROOT/build/gf_bare_window}"
[ $# -eq 0 ] && set -- "$GF_ROOT/build/gearfling"
WORK="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT
TICKS=$(getconf CLK_TCK)

# User plus system processor ticks of a process and all its threads.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Starts a program, lets it settle for WARMUP seconds, prints the share of a core it used over SPAN.
idle_share() {
  "$@" >/dev/null 2>&1 &
  pid=$!
  sleep "$WARMUP"
  if ! kill -0 "$pid" 2>/dev/null; then
    pid=""
    echo "-1"
    return
  fi
  local a b t0 t1
  a=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep "$SPAN"
  b=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v a="$a" -v b="$b" -v t="$TICKS" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / t / (e - s) }'
}

declare -A shares
for ((r = 1; r <= ROUNDS; ++r)); do
  b=$(idle_share "$BARE" --idle)
  shares[bare]="${shares[bare]:-} $b"
  line="round $r: bare $b"
  i=0
  for bin in "$@"; do
    data="$WORK/data-$i"
    t=$(idle_share "$bin" --data-dir "$data")
    # A window that lost the focus pauses the game and would read as idle for the wrong reason.
    if grep -q "window: game hidden" "$data/gearfling.log" 2>/dev/null; then t="$t(hidden!)"; fi
    shares[$bin]="${shares[$bin]:-} ${t%%(*}"
    line="$line, $bin $t"
    i=$((i + 1))
  done
  echo "$line"
done
echo "bare SDL2 + OpenGL window sleeping on its events: median $(echo "${shares[bare]}" | median) of a core"
for bin in "$@"; do
  echo "$bin on its main menu: median $(echo "${shares[$bin]}" | median) of a core over ${SPAN} s"
done
