#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the player need
# (weston: a headless Wayland compositor for the test of the Wayland start; x11-utils: xprop and
# xwininfo, which look at the window on the X server of a test; emscripten: the WebAssembly build of
# the core, whose tests run under the node it depends on).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config python3 \
  qt6-base-dev qt6-base-dev-tools libgl-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libpixman-1-dev \
  libfluidsynth-dev timgm6mb-soundfont libsndfile1-dev libsdl2-dev libcdio-dev libpng-dev \
  qt6-translations-l10n \
  clang libclang-rt-14-dev clang-14 libc++-14-dev libc++abi-14-dev googletest emscripten \
  desktop-file-utils man-db \
  librsvg2-bin cmark-gfm debhelper dpkg-dev fakeroot lintian appstream \
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk \
  xvfb xauth x11-utils qt6-wayland weston
