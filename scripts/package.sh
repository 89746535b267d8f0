#!/usr/bin/env bash
# Builds the Debian package into dist-out/ (or OUT_DIR): tiru-demo_<version>_<arch>.deb.
# The build runs in a temporary copy of the source tree, since dpkg-buildpackage writes its results
# beside the tree it builds. Extra arguments go to dpkg-buildpackage. The package's tests run only
# when asked: DEB_BUILD_OPTIONS=check bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
out_dir=${OUT_DIR:-$source_dir/dist-out}
work=$(mktemp -d "${TMPDIR:-/tmp}/tiru-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What the repository holds and what is new beside it, never a build directory.
mkdir "$work/tiru-demo"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$work/tiru-demo" -xf -
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./dist-out -cf - . | tar -C "$work/tiru-demo" -xf -
fi

(cd "$work/tiru-demo" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-nocheck} parallel=$(nproc)" \
  dpkg-buildpackage -us -uc -b "$@")

mkdir -p "$out_dir"
cp "$work"/*.deb "$out_dir"/
ls "$out_dir"/*.deb
