#!/usr/bin/env bash
# Headless speed: game seconds played per wall second over a 60-match autoplay whose save file and
# preferences live on disk (not in memory), against the target of 200 times real time.
#   bench/headless_speed.sh [GAME_BINARY...]     (default: build/gearfling)
# Several binaries (a build before a change and one after) run in alternating rounds; each prints
# the median of its rounds, and the count of save and preference writes and of fsyncs of one run
# when strace is there to count them.
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ROUNDS=${ROUNDS:-3}
MATCHES=${MATCHES:-60}
TARGET=200
[ $# -eq 0 ] && set -- "$GF_ROOT/build/gearfling"
# On the disk the game lives on, not a memory file system: the writes must really reach a disk.
WORK="$(mktemp -d "$GF_ROOT/build/.headless-speed.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

declare -A ratios cpuRatios
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for ((r = 1; r <= ROUNDS; ++r)); do
  for bin in "$@"; do
    data="$WORK/data"
    rm -rf "$data"
    t0=$(date +%s.%N)
    # Processor time too: on a shared machine the wall clock also counts waiting for a core.
    /usr/bin/time -f "%U %S" -o "$WORK/cpu" "$bin" --headless --autoplay --matches "$MATCHES" --miss 0.3 --seed 3 \
      --data-dir "$data" >/dev/null 2>&1 || true
    t1=$(date +%s.%N)
    game=$(sed -n 's/.*headless run ended at game time \([0-9.]*\) s.*/\1/p' "$data/gearfling.log" | tail -1)
    cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$WORK/cpu")
    ratio=$(awk -v g="${game:-0}" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", g / (b - a) }')
    ratios[$bin]="${ratios[$bin]:-} $ratio"
    cpuRatios[$bin]="${cpuRatios[$bin]:-} $(awk -v g="${game:-0}" -v c="$cpu" 'BEGIN { printf "%.1f", g / c }')"
    echo "round $r  $bin: ${game:-?} game s in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }') wall s" \
      "(${cpu} processor s) = ${ratio}x"
  done
done
status=0
for bin in "$@"; do
  median=$(echo "${ratios[$bin]}" | median)
  cpuMedian=$(echo "${cpuRatios[$bin]}" | median)
  writes=""
  if command -v strace >/dev/null; then
    data="$WORK/data"
    rm -rf "$data"
    strace -f -e trace=rename,fsync,fdatasync -o "$WORK/trace" "$bin" --headless --autoplay --matches "$MATCHES" --miss 0.3 \
      --seed 3 --data-dir "$data" >/dev/null 2>&1 || true
    fsyncs=$(grep -c 'fsync(' "$WORK/trace" || true)
    writes=" ($(grep -c 'dat\.sm"' "$WORK/trace" || true) save file writes, $(grep -c 'prefs\.json"' "$WORK/trace" || true) preference writes,"
    writes+=" $fsyncs fsyncs: $(awk -v f="$fsyncs" -v m="$MATCHES" 'BEGIN { printf "%.1f", f / m }') a match)"
  fi
  verdict=$(awk -v m="$median" -v t="$TARGET" 'BEGIN { print (m >= t) ? "meets" : "below" }')
  [ "$verdict" = below ] && status=1
  echo "$bin: median ${median}x real time over $MATCHES matches (${cpuMedian} game s per processor s)," \
    "$verdict the ${TARGET}x target$writes"
done
exit $status
