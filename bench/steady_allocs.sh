#!/usr/bin/env bash
# Heap allocations of a steady frame (bench/alloc_bench.cpp): a match headless and in a window,
# driving and in flight, beside a bare SDL2 + OpenGL window. Prints the counts and exits non-zero
# when a steady frame of the game allocates (the GL driver's, X's and SDL's own allocations in the
# window are shown beside the bare window's, not counted against the game).
# --headless measures the headless match only (a few seconds, no display needed: the test suite runs
# it). GF_ALLOC_SITES=1 prints the call stacks of the game's allocations, GF_ALLOC_SITES=driver those
# of the driver, X and SDL.
#   bench/steady_allocs.sh [--headless] [BUILD_DIR]     (default: build)
set -euo pipefail
GF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
filter=SteadyFrameAllocs
if [ "${1:-}" = "--headless" ]; then
  filter=SteadyFrameAllocsHeadless
  shift
fi
BUILD="${1:-$GF_ROOT/build}"
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
export SDL_AUDIODRIVER=dummy
run=("$BUILD/gf_bench" --benchmark_filter="$filter" --benchmark_format=json --benchmark_out="$OUT")
sites=/dev/null
[ -n "${GF_ALLOC_SITES:-}" ] && sites=/dev/stderr
if [ "$filter" = SteadyFrameAllocsHeadless ]; then
  "${run[@]}" >/dev/null 2>"$sites"
elif [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}" >/dev/null 2>"$sites"
else
  "${run[@]}" >/dev/null 2>"$sites"
fi
python3 - "$OUT" "$filter" <<'PY'
import json, sys
headless_only = sys.argv[2] == "SteadyFrameAllocsHeadless"
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
status = 0
def show(name, label):
    global status
    b = runs.get(name)
    if not b or b.get("error_occurred"):
        print(f"{label}: not measured ({b.get('error_message') if b else 'missing'})")
        status = 1
        return
    for phase in ("driving", "flight"):
        n = b[f"{phase}_allocs_per_frame"]
        extra = ""
        if f"{phase}_driver_allocs_per_frame" in b and b[f"{phase}_driver_allocs_per_frame"] > 0:
            extra = f" (and {b[phase + '_driver_allocs_per_frame']:.1f} in the GL driver, X and SDL)"
        print(f"{label} {phase}: {n:.2f} allocations per steady frame over {int(b[phase + '_frames'])} frames, "
              f"{int(b[phase + '_frames_allocating'])} frames allocating{extra}")
        if n > 0:
            status = 1
show("BM_SteadyFrameAllocsHeadless", "headless")
if not headless_only:
    show("BM_SteadyFrameAllocsWindow", "window")
bare = runs.get("BM_SteadyFrameAllocsBareWindow")
if bare and not bare.get("error_occurred"):
    print(f"bare SDL2 + OpenGL window: {bare['allocs_per_frame']:.2f} allocations per frame (all in the driver, X and SDL)")
print("steady frames allocate nothing" if status == 0 else "FAIL: a steady frame of the game allocates")
sys.exit(status)
PY
