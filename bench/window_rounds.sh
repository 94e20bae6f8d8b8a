# Shared by the window benchmarks (first_frame.sh, peak_memory.sh, idle_cpu.sh): sourced, not run.

# Re-runs the calling script under a virtual display when there is none, on Mesa's software renderer
# with silent audio, as CI runs. Call as: window_bench_setup "$@"
window_bench_setup() {
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
  fi
  export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# ROUNDS rounds of the bare window (measured by `bare_run`), the floor when the script measures one
# (`floor_run`: the bare window drawing with as many shader programs as the game uses, the least a
# renderer with that many looks costs on this driver) and then each game binary (measured by
# `game_run BINARY INDEX`), one line per round; the figures end up in the array `figures`, keyed
# "bare", "floor" and by binary. UNIT labels the round lines.
declare -A figures
alternate_rounds() {
  local unit=$1 r i b m bin line
  shift
  for ((r = 1; r <= ROUNDS; ++r)); do
    b=$(bare_run)
    figures[bare]="${figures[bare]:-} $b"
    line="round $r: bare ${b}${unit}"
    if declare -F floor_run >/dev/null; then
      b=$(floor_run)
      figures[floor]="${figures[floor]:-} $b"
      line="$line, floor ${b}${unit}"
    fi
    i=0
    for bin in "$@"; do
      m=$(game_run "$bin" "$i")
      figures[$bin]="${figures[$bin]:-} $m"
      line="$line, $(basename "$(dirname "$bin")")/$(basename "$bin") ${m}${unit}"
      i=$((i + 1))
    done
    echo "$line"
  done
}

# Each binary's median against the bare window's, against TARGET; returns 1 when one is above it.
# `describe BINARY MEDIAN RATIO VERDICT` prints its line, `describe_floor MEDIAN RATIO` the floor's.
report_ratios() {
  local bare bin m ratio verdict status=0
  bare=$(echo "${figures[bare]}" | median)
  describe_bare "$bare"
  if [ -n "${figures[floor]:-}" ]; then
    m=$(echo "${figures[floor]}" | median)
    describe_floor "$m" "$(awk -v m="$m" -v b="$bare" 'BEGIN { printf "%.2f", m / b }')"
  fi
  for bin in "$@"; do
    m=$(echo "${figures[$bin]}" | median)
    ratio=$(awk -v m="$m" -v b="$bare" 'BEGIN { printf "%.2f", m / b }')
    verdict=$(awk -v r="$ratio" -v t="$TARGET" 'BEGIN { print (r <= t) ? "meets" : "above" }')
    [ "$verdict" = above ] && status=1
    describe "$bin" "$m" "$ratio" "$verdict"
  done
  return $status
}
