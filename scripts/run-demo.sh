#!/usr/bin/env bash
# Builds the player and plays the bundled demo content in a window.
# It builds the program and the content tools, everything `cmake --install` lays out, and leaves the
# build's options (tests, benchmarks) as they are, so the test command in the same build directory
# still finds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir" -j "$(nproc)" --target tiru_demo tiru_check tiru_scramble
exec "$build_dir/bin/tiru_demo" "$@"
