#!/usr/bin/env bash
# Builds what must build without Qt (the platform layer, the effect library, the toolkit's core)
# with the second toolchain the game code serves, clang 14 with LLVM's libc++ (the library of
# Debian's emscripten is libc++ 13; 14 lacks the same pieces: std::format, the ranges algorithms
# and views, floating-point std::from_chars), and runs their unit tests. GoogleTest is built from
# Debian's sources with the same library. BUILD_DIR defaults to build-libcxx; extra arguments go to
# CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-libcxx}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DTIRU_TESTS=ON -DTIRU_CORE_ONLY=ON \
  -DTIRU_GTEST_SOURCE=/usr/src/googletest \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
  -DCMAKE_SHARED_LINKER_FLAGS=-stdlib=libc++ "$@"
cmake --build "$build_dir" -j "$jobs"
# Nothing of the build may need libstdc++ itself, so nothing was built against the wrong library
# (libraries it loads, such as JACK under FluidSynth, may bring their own).
for binary in "$build_dir"/bin/*; do
  [ -f "$binary" ] && [ -x "$binary" ] || continue
  if readelf -d "$binary" | grep -q 'NEEDED.*libstdc++' || ! readelf -d "$binary" | grep -q 'NEEDED.*libc++'; then
    echo "$binary does not use libc++ alone:" >&2
    readelf -d "$binary" | grep NEEDED >&2
    exit 1
  fi
done
SDL_AUDIODRIVER=dummy ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs"
