#!/usr/bin/env bash
# Builds the player and plays the bundled demo content in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DTIRU_TESTS=OFF -DTIRU_BENCHMARKS=OFF
cmake --build "$build_dir" -j "$(nproc)" --target tiru_demo
exec "$build_dir/bin/tiru_demo" "$@"
