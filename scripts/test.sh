#!/usr/bin/env bash
# Builds everything in BUILD_DIR (default build) and runs the whole test suite.
# Extra arguments go to CMake's configure step, e.g. -DTIRU_SANITIZE=ON.
# Tests are switched on whatever an earlier configure of the same directory chose, and CTest fails
# when it finds no tests, so this command can never pass by testing nothing.
# TIRU_CTEST_ARGS adds options to the CTest run.
# Whatever HOME and the XDG variables name, the tests touch none of those folders: each test makes
# its own (see "Tests and benchmarks" in README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja -DTIRU_TESTS=ON "$@"
cmake --build "$build_dir" -j "$jobs"
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" ${TIRU_CTEST_ARGS:-}
