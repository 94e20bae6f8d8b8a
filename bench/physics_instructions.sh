#!/usr/bin/env bash
# Instructions of the physics rounds of bench/physics_bench.cpp (a throw and the steps after it, the
# match scene through the engine's physics layer and in bare Bullet), counted by callgrind: the
# counts repeat whatever else the machine is doing, where the bench's timed ratio wanders with the
# load. Prints the layer's instructions per round beside bare Bullet's, and their ratio, at 200, 800
# and 3,200 static colliders; exits non-zero when a ratio is above the 1.05 target.
#   bench/physics_instructions.sh [GF_BENCH_BINARY]     (default: build/gf_bench)
# RUNS names the bench's runs to count (default: iterations:4, four rounds each; min_time:2.000 counts
# the timed runs, for a bench built before the counted runs were added).
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BENCH="${1:-$GF_ROOT/build/gf_bench}"
TARGET=1.05
command -v valgrind >/dev/null || { echo "valgrind is not installed: no instruction counts" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
STATICS=(200 800 3200)
RUNS=${RUNS:-iterations:4}
for n in "${STATICS[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$WORK/$n.out" "$BENCH" \
    --benchmark_filter="^BM_PhysicsLayerVsBare/$n/$RUNS\$" >"$WORK/$n.log" 2>&1 &
done
wait
status=0
for n in "${STATICS[@]}"; do
  # Inclusive counts of the two round functions, each called once per iteration.
  read -r layer bare < <(callgrind_annotate --inclusive=yes --threshold=100 "$WORK/$n.out" 2>/dev/null | awk '
    /\(anonymous namespace\)::LayerRound\(/ { gsub(",", "", $1); l = $1 }
    /\(anonymous namespace\)::BareRound\(/ { gsub(",", "", $1); b = $1 }
    END { print l + 0, b + 0 }')
  if [ "$layer" = 0 ] || [ "$bare" = 0 ]; then
    echo "$n statics: not measured (see the bench's output below)"
    tail -5 "$WORK/$n.log"
    status=1
    continue
  fi
  ratio=$(awk -v l="$layer" -v b="$bare" 'BEGIN { printf "%.4f", l / b }')
  verdict=$(awk -v r="$ratio" -v t="$TARGET" 'BEGIN { print (r <= t) ? "meets" : "above" }')
  [ "$verdict" = above ] && status=1
  echo "$n statics: layer $layer instructions, bare Bullet $bare (the same rounds): ratio $ratio," \
    "$verdict the $TARGET target"
done
exit $status
