#!/usr/bin/env bash
# The benchmark command: the game (its measuring build) and the floor program
# side by side under Xvfb, then the rules' own cost.
#
#   bench/run.sh            5 pairs, 10 s per program (about 2 minutes)
#   bench/run.sh --short    1 pair, 2 s per program: only checks that it all runs
#   options: --pairs N --seconds S --build DIR
#
# Prints, for the game and the floor, the median [min, max] of each figure
# (on X11 also for the game with a pad plugged in), then the game / floor
# ratios pair by pair, the key-to-screen latency on X11 of the game, the
# game with a pad and their floor, a bare SDL2 program that draws on the key
# (60 fresh starts of each, 10 when short), then ns per tick (Google
# Benchmark), a 16 MB script's memory held whole, and instructions per tick
# (callgrind). It asserts nothing about speed: the machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=5 seconds=10 build=build short=0
while [ $# -gt 0 ]; do
  case "$1" in
    --short) short=1 pairs=1 seconds=2 ;;
    --pairs) pairs="${2:?--pairs takes a number}"; shift ;;
    --seconds) seconds="${2:?--seconds takes a number}"; shift ;;
    --build) build="${2:?--build takes a directory}"; shift ;;
    *) echo "usage: bench/run.sh [--short] [--pairs N] [--seconds S] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done
[[ "$pairs" =~ ^[1-9][0-9]*$ && "$seconds" =~ ^[1-9][0-9]*$ ]] || {
  echo "bench/run.sh: --pairs and --seconds take whole numbers from 1" >&2
  exit 2
}

scripts/install-deps.sh test
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target pukonbo-measure pukonbo-floor pukonbo-key-floor pukonbo-tick-bench \
  pukonbo-replay pukonbo-viewer-bench pukonbo-script-memory \
  >/dev/null
# The key-to-screen helper needs the X11 part (-DPUKONBO_X11=ON); without it
# that figure is left out.
cmake --build "$build" --target pukonbo pukonbo-key-to-screen >/dev/null 2>&1 || true
game="$build/bench/pukonbo-measure"
floor="$build/bench/pukonbo-floor"

work=$(mktemp -d)
xpid=""
cleanup() {
  [ -n "${wpid:-}" ] && kill "$wpid" 2>/dev/null && wait "$wpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- The machine -------------------------------------------------------------
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores;" \
  "SDL $(sdl2-config --version 2>/dev/null || echo '?');" \
  "Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null || echo '?')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- Side by side, under a private Xvfb --------------------------------------
# The server picks a free display and tells it on fd 5.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "bench/run.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# The server's CPU time in ns: schedstat counts it exactly, stat in 10 ms ticks.
# Under Wayland the display server is weston and the Xvfb it draws into.
servers="$xpid"
xcpu() { local p t=0; for p in $servers; do t=$((t + $(cut -d' ' -f1 "/proc/$p/schedstat"))); done; echo $t; }

# One run: one line of key=value figures appended to $work/runs.
run_one() {  # name pair program [arg]
  local name=$1 pair=$2 program=$3 args=("${@:4}") x0 x1
  x0=$(xcpu)
  # The launch is stamped by the shell that then becomes the program, so the
  # times to window and first frame include loading it.
  /usr/bin/time -f '%U %S %e %M' -o "$work/time" \
    "${client_env[@]}" timeout -s TERM "$seconds" bash -c 'PUKONBO_LAUNCH_US=${EPOCHREALTIME/./} exec "$0" "$@"' "$program" "${args[@]}" \
    >"$work/out" 2>"$work/err" || true
  sleep 0.3  # the server finishes with the closed window
  x1=$(xcpu)
  if ! grep -q '^ticklog ' "$work/out"; then
    echo "bench/run.sh: $program printed no figures" >&2
    cat "$work/err" >&2
    exit 1
  fi
  # The last line: time says first when the program ended on the signal.
  # CPU per second of play: the program's own user + sys time from launch to
  # exit, to the microsecond; /usr/bin/time gives the peak RSS and the wall time.
  read -r _ _ wall rss < <(tail -n 1 "$work/time")
  local figures
  figures=$(grep '^ticklog ' "$work/out" | cut -d' ' -f2-)
  echo "name=$name pair=$pair $figures" \
    "cpu_per_s=$(awk -v f="$figures" 'BEGIN{n = split(f, kv, /[ =]/); for (i = 1; i < n; i += 2) v[kv[i]] = kv[i + 1]; printf "%.5f", v["cpu_s"] / v["alive_s"]}')" \
    "x_cpu_per_s=$(awk -v a="$x0" -v b="$x1" -v w="$wall" 'BEGIN{printf "%.5f", (b - a) / 1e9 / w}')" \
    "rss_mib=$(awk -v k="$rss" 'BEGIN{printf "%.2f", k/1024}')" >>"$work/runs-$display_kind"
}

client_env=(env)
display_kind=x11
echo "runs: $pairs rounds (game, floor, game with a pad), ${seconds} s each, on X11 (Xvfb)"
for pair in $(seq "$pairs"); do
  run_one game "$pair" "$game"
  run_one floor "$pair" "$floor"
  run_one pad "$pair" "$game" --pad
done

# Key to screen: an XTest press to the first changed pixel of the hero, in
# fresh starts of the floor that draws on the key, the shipped game and the
# game with a pad plugged in, in turn, on the same Xvfb.
key_games=60
[ "$short" = 1 ] && key_games=10
if [ -x "$build/bench/pukonbo-key-to-screen" ]; then
  HOME="$work" "$build/bench/pukonbo-key-to-screen" --games "$key_games" "$build/bench/pukonbo-key-floor" \
    -- "$build/pukonbo" -- "$game" --pad >"$work/key-to-screen" ||
    echo "X11 key to screen: not measured" >"$work/key-to-screen"
else
  echo "X11 key to screen: not measured (no pukonbo-key-to-screen: built without X11)" >"$work/key-to-screen"
fi

# The same pairs on Wayland: a weston nested in the same Xvfb, the programs
# with no DISPLAY, so SDL draws through EGL as on a Wayland desktop.
if command -v weston >/dev/null; then
  export XDG_RUNTIME_DIR="$work/xdg"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nanimation=none\n' >"$work/weston.ini"
  weston --config="$work/weston.ini" --backend=x11-backend.so --socket=bench --width=800 \
    --height=700 >"$work/weston.log" 2>&1 &
  wpid=$!
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bench" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/bench" ] || { echo "bench/run.sh: weston did not start" >&2; cat "$work/weston.log" >&2; exit 1; }
  servers="$xpid $wpid"
  client_env=(env -u DISPLAY WAYLAND_DISPLAY=bench)
  display_kind=wayland
  echo "runs: $pairs pairs (game, floor), ${seconds} s each, on Wayland (weston $(weston --version | awk '{print $2}'))"
  for pair in $(seq "$pairs"); do
    run_one game "$pair" "$game"
    run_one floor "$pair" "$floor"
  done
  kill "$wpid" && wait "$wpid" 2>/dev/null || true
  wpid=""
fi

# summary x11|wayland: the figures of one display kind's runs.
summary() {
awk -v kind="$1" '
function value(line, key,   n, i, kv) {
  n = split(line, kv, " ")
  for (i = 1; i <= n; i++) if (index(kv[i], key "=") == 1) return substr(kv[i], length(key) + 2)
  return ""
}
function sorted(a, n,   i, j, t) {  # insertion sort, a[1..n]
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
}
function median(a, n) { sorted(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
function stats(name, key,   n, i, a, m) {
  n = 0
  for (i = 1; i <= runs; i++) if (who[i] == name) a[++n] = value(line[i], key) + 0
  m = median(a, n)
  return sprintf("%9.4g [%.4g, %.4g]", m, a[1], a[n])
}
{ line[++runs] = $0; who[runs] = value($0, "name"); p = value($0, "pair"); if (p > pairs) pairs = p }
END {
  nk = split("cpu_per_s x_cpu_per_s rss_mib mapped_ms first_frame_ms ticks_per_s interval_sd_ms interval_max_ms ticks games", keys, " ")
  split("CPU s per s of play (user+sys)|display server CPU s per s|peak RSS, MiB|launch to window mapped, ms|launch to first frame, ms|ticks delivered per s|interval spread (std dev), ms|longest interval, ms|ticks delivered|games played", label, "|")
  pad = 0
  for (i = 1; i <= runs; i++) if (who[i] == "pad") pad = 1
  printf "\n%-33s %-30s %-30s", "median [min, max], " kind, "game (pukonbo-measure)", "floor (pukonbo-floor)"
  printf pad ? " %-30s\n" : "\n", "game with a pad (--pad)"
  for (k = 1; k <= nk; k++) {
    printf "%-33s %-30s %-30s", label[k], stats("game", keys[k]), stats("floor", keys[k])
    printf pad ? " %-30s\n" : "\n", pad ? stats("pad", keys[k]) : ""
  }
  printf "\n%-33s", "game / floor, pair by pair"
  for (p = 1; p <= pairs; p++) printf " %7s", "pair " p
  printf " %7s\n", "median"
  for (k = 1; k <= 5 + pad; k++) {
    printf "%-33s", k <= 5 ? label[k] : "with a pad: " label[1]
    n = 0
    for (p = 1; p <= pairs; p++) {
      g = f = ""
      for (i = 1; i <= runs; i++) if (value(line[i], "pair") == p) {
        if (who[i] == (k <= 5 ? "game" : "pad")) g = value(line[i], keys[k <= 5 ? k : 1])
        if (who[i] == "floor") f = value(line[i], keys[k <= 5 ? k : 1])
      }
      r = (f + 0 > 0) ? g / f : 0
      ratio[++n] = r
      printf " %7.3f", r
    }
    printf " %7.3f\n", median(ratio, n)
  }
}' "$work/runs-$1"
}
kill "$xpid" && wait "$xpid" 2>/dev/null || true
xpid=""
summary x11
echo
cat "$work/key-to-screen"
[ -f "$work/runs-wayland" ] && summary wayland

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- The rules' own cost -----------------------------------------------------
echo
bench_time=0.5
[ "$short" = 1 ] && bench_time=0.05
"$build/bench/pukonbo-tick-bench" --benchmark_min_time="$bench_time" \
  --benchmark_format=console --benchmark_counters_tabular=false 2>/dev/null |
  awk '/^BM_Timer1_Timer/ { printf "Timer1_Timer on a platform that records nothing: %s ns per tick (%s ticks timed)\n", $2, $6 }'

# A 16 MB script held whole (--play, the page): the most the reader holds.
echo
echo "memory of a 16 MB script held whole (goal: at most 64 MB):"
"$build/bench/pukonbo-script-memory"
echo

# Instructions per tick: callgrind counts only inside Timer1_Timer (and the
# recorder's Tick when recording), calls they make included, and the count
# is divided by the ticks run.
instructions() {  # function-to-show-too command...
  local also=$1
  shift
  valgrind --tool=callgrind --toggle-collect='pukonbo::Form1::Timer1_Timer()' \
    --toggle-collect='pukonbo::Recorder::Tick()' \
    --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>"$work/cg.err"
  sed -n 's/^summary: *//p' "$work/cg.out"
  callgrind_annotate --inclusive=yes "$work/cg.out" 2>/dev/null |
    awk -v f="$also" 'index($0, f) { gsub(",", "", $1); print $1; exit }'
}
ticks=20000
[ "$short" = 1 ] && ticks=2000
read -r total draws < <(instructions 'NullPlatform::Rnd()' "$build/bench/pukonbo-tick-bench" --ticks "$ticks" | xargs)
echo "instructions per tick, seeded whole games on a platform that records nothing:" \
  "$((total / ticks)) (of which the game's random draws: $((${draws:-0} / ticks)))"
read -r total recording < <(instructions 'Recorder::Tick()' "$build/bench/pukonbo-tick-bench" \
  --ticks "$ticks" --record "$work/bench.rec" | xargs)
echo "instructions per tick, the same games recorded (pukonbo --record):" \
  "$((total / ticks)) (of which the recording: $((${recording:-0} / ticks)))"

# A replay: the player walks round a block and drops the banana, again and
# again; no draws are queued, so nothing random fires and the game never ends.
laps=$((ticks / 32))
{
  printf '%s\n' "down 37" "tick 4" "up 37"
  for _ in $(seq "$laps"); do
    printf '%s\n' "down 38" "tick 8" "up 38" "down 39" "tick 8" "up 39" \
      "down 40" "tick 8" "up 40" "down 37" "tick 8" "up 37" "down 90" "up 90"
  done
} >"$work/walk.replay"
read -r total printed < <(instructions 'HeadlessPlatform::Print' "$build/pukonbo-replay" "$work/walk.replay" | xargs)
echo "instructions per tick, replay of $((4 + 32 * laps)) ticks on the headless platform:" \
  "$((total / (4 + 32 * laps)))"

# --- Seeking in a 30-minute replay ---------------------------------------------
echo
"$build/bench/pukonbo-viewer-bench" --benchmark_min_time="$bench_time" \
  --benchmark_format=console 2>/dev/null | grep -E '^(viewer|  |BM_)'
