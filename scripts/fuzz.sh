#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in BUILD_DIR (default build-fuzz) and runs each for
# SECONDS (default 60), one after another, starting from its seed corpus in fuzz/corpus/.
# New inputs the fuzzer keeps go to BUILD_DIR/corpus/, never into the repository; a crash stops
# the run with its input in BUILD_DIR/artifacts/<target>/ (add it to fuzz/corpus/ once fixed).
# FUZZ_TARGETS="fuzz_bmp fuzz_scenario" runs only those; FUZZ_JOBS=N runs N targets at once.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=${BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-1}

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DTIRU_FUZZ=ON -DTIRU_TESTS=OFF \
  -DTIRU_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=${FUZZ_TARGETS:-$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//' | tr '\n' ' ')}
# shellcheck disable=SC2086
cmake --build "$build_dir" -j "$(nproc)" --target $targets

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The leaks of libraries we do not own, as in CI (.ci/lsan.supp says which).
LSAN_OPTIONS=suppressions=$(pwd)/.ci/lsan.supp:print_suppressions=0
export LSAN_OPTIONS

run_one() {
  local target=$1 corpus_name=${1#fuzz_}
  local work="$build_dir/corpus/$corpus_name" artifacts="$build_dir/artifacts/$corpus_name/"
  mkdir -p "$work" "$artifacts"
  local log="$build_dir/$target.log"
  if "$build_dir/bin/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "fuzz/corpus/$corpus_name" >"$log" 2>&1; then
    local runs
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "$target: clean, ${runs:-?} runs in ${seconds} s ($(( ${runs:-0} / seconds )) per second)"
  else
    echo "$target: FAILED, see $log and $artifacts" >&2
    tail -40 "$log" >&2
    return 1
  fi
}

status=0
running=0
for t in $targets; do
  if [ "$jobs" -gt 1 ]; then
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || status=1; running=$((running - 1)); fi
  else
    run_one "$t" || status=1
  fi
done
while [ "$running" -gt 0 ]; do wait -n || status=1; running=$((running - 1)); done
exit $status
