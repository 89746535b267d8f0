#!/usr/bin/env bash
# Measures the player's CPU use while its window waits: starts the built program under Xvfb on
# display IDLE_DISPLAY (default :95) with a scenario that types one page and then waits at a
# choice, lets it settle, and samples the process's CPU time from /proc for SECONDS (default 10)
# in half-second steps. Prints the share of one core over the whole span and the range of the
# half-second samples. BUILD_DIR (default build) must hold a built bin/tiru_demo. With IDLE_PAD=1
# the program has a (software) game controller attached the whole time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
warmup=${IDLE_WARMUP:-8}
display=${IDLE_DISPLAY:-:95}
build_dir=${BUILD_DIR:-build}
program="$build_dir/bin/tiru_demo"
[ -x "$program" ] || { echo "idle-cpu: build the player first ($program is missing)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The demo's pictures and sounds (the opening shows them), and a scenario of one typed page, then
# a choice that holds the demo until it is answered. The name and display-mode dialogs at the
# start are answered OK and Window; the settings go to a folder of this run.
mkdir -p "$work/content" "$work/config" "$work/data" "$work/cache"
find "$build_dir/bin" -maxdepth 1 -type f \( -iname '*.bmp' -o -iname '*.mid' -o -iname '*.wav' -o -iname '*.ogg' \) \
  -exec cp {} "$work/content/" \;
printf '%s\r\n' ':お待たせしました。少し休みましょう。' 'SELECT1:はい|a' 'SELECT2:いいえ|a' 'SELECT3:どちらでも|a' \
  '*:a' 'EXIT:' | iconv -f UTF-8 -t CP932 > "$work/content/IDLE.SCN"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY="$display" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb TIRU_VIRTUAL_PAD="${IDLE_PAD:-}" \
  "$program" --content "$work/content" --config "$work/config" --answers OK,Window IDLE.SCN ${IDLE_TRACE:+--trace "$IDLE_TRACE"} >"$work/demo.log" 2>&1 &
demo_pid=$!
sleep "$warmup"
kill -0 "$demo_pid" 2>/dev/null || { echo "idle-cpu: the player ended early:" >&2; cat "$work/demo.log" >&2; exit 1; }

if [ -n "${IDLE_SCREENSHOT:-}" ]; then DISPLAY="$display" import -window root "$IDLE_SCREENSHOT"; fi
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$demo_pid/stat"; }
start=$(cpu)
previous=$start
samples=()
steps=$((seconds * 2))
for _ in $(seq "$steps"); do
  sleep 0.5
  now=$(cpu)
  samples+=("$((now - previous))")
  previous=$now
done
total=$((previous - start))
awk -v total="$total" -v ticks="$ticks" -v secs="$seconds" -v list="${samples[*]}" 'BEGIN {
  n = split(list, s, " "); lo = 1e9; hi = 0
  for (i = 1; i <= n; i++) { p = 100 * s[i] / ticks / 0.5; if (p < lo) lo = p; if (p > hi) hi = p }
  printf "idle CPU: %.2f %% of one core over %d s (half-second samples %.1f-%.1f %%)\n",
         100 * total / ticks / secs, secs, lo, hi
}'
