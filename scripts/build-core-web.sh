#!/usr/bin/env bash
# Builds what must build without Qt (the platform layer, the effect library, the toolkit's core)
# to WebAssembly with Debian's emscripten, and runs their unit tests under node: the toolchain of
# the browser build (emscripten's own libc++ 13), single-threaded, C++ exceptions on. GoogleTest is
# built from Debian's sources with the same compiler. BUILD_DIR defaults to build-web-core; extra
# arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-web-core}
jobs=${JOBS:-$(nproc)}
node=$(command -v node)
# emscripten's JavaScript tools find their modules (acorn) where Debian puts them, whichever node
# runs them.
export NODE_PATH=/usr/share/nodejs
# ASYNCIFY lets Sleep give the thread back to the event loop; NODERAWFS gives the tests the real
# file system (their own folders), as the desktop has.
link_flags="-fexceptions -sASYNCIFY -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1"
link_flags+=" --js-library=$(pwd)/scripts/web/node-fsync.js"
emcmake cmake -S . -B "$build_dir" -G Ninja -DTIRU_TESTS=ON -DTIRU_CORE_ONLY=ON \
  -DTIRU_GTEST_SOURCE=/usr/src/googletest -Dgtest_disable_pthreads=ON \
  -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$node;--no-experimental-fetch" "$@"
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs"
