#!/usr/bin/env bash
# Builds the Debian package from this source tree in a temporary copy, checks it with lintian,
# unpacks it into a throw-away root, plays the unpacked demo headless from another directory, and
# checks that the run changed nothing under the unpacked tree and that the AppStream entry and the
# desktop entry validate. Exit status 77 (skipped) when the packaging tools are not installed.
#   package_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
for tool in dpkg-buildpackage dh lintian appstreamcli desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work/out" "$work/root" "$work/home" "$work/elsewhere"

# Built as it is by default: without the project's web address.
env -u TIRU_PROJECT_URL OUT_DIR="$work/out" bash "$source_dir/scripts/package.sh" >"$work/build.log" 2>&1 || {
  tail -40 "$work/build.log"
  echo "the package did not build (log: $work/build.log)"
  exit 1
}
debs=("$work"/out/tiru-demo_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}

lintian --fail-on error,warning --info "$deb"

dpkg -x "$deb" "$work/root"
root=$work/root
for f in usr/games/tiru_demo usr/bin/tiru_check usr/bin/tiru_scramble \
         "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tiru_demo/libVexel32.so" \
         "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tiru_demo/libtiru_platform.so" \
         usr/share/tiru_demo/OPEN.SCN usr/share/man/man6/tiru_demo.6.gz usr/share/man/man1/tiru_check.1.gz usr/share/man/man1/tiru_scramble.1.gz \
         usr/share/applications/tiru_demo.desktop usr/share/metainfo/org.tirudemo.player.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/tiru_demo.svg \
         usr/share/icons/hicolor/16x16/apps/tiru_demo.png usr/share/icons/hicolor/256x256/apps/tiru_demo.png \
         usr/share/doc/tiru-demo/README.md usr/share/doc/tiru-demo/guide.html usr/share/doc/tiru-demo/screenshots/story.png; do
  [ -e "$root/$f" ] || { echo "not in the package: $f"; exit 1; }
done

# Debian's own documents (copyright, changelog) and ours in one folder, named by the package.
docs=$(cd "$root/usr/share/doc" && ls)
[ "$docs" = tiru-demo ] || { echo "documents in more than one folder, or not the package's: $docs"; exit 1; }
# No address that leads nowhere: without a real one the package and the entry name none.
if dpkg-deb -f "$deb" | grep -E '^Homepage:' ||
   grep -E '<url|<screenshots|example\.org' "$root/usr/share/metainfo/org.tirudemo.player.metainfo.xml"; then
  echo "a web address that was not given when building"; exit 1
fi

snapshot() { (cd "$root" && find . -print0 | sort -z | xargs -0 sha1sum 2>/dev/null; find . -type d | sort); }
before=$(snapshot)
trace=$(cd "$work/elsewhere" && env -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" QT_QPA_PLATFORM=offscreen \
  SDL_AUDIODRIVER=dummy "$root/usr/games/tiru_demo" --headless OPEN.SCN --run-for 40 --trace -)
grep -qE '^[0-9]+ cmd ' <<<"$trace" || { echo "the packaged demo did not play:"; echo "$trace"; exit 1; }
[ "$(tail -1 <<<"$trace")" = "$(tail -1 <<<"$trace" | grep -E '^[0-9]+ end timeout$')" ] ||
  { echo "the packaged demo did not run to its time limit:"; tail -5 <<<"$trace"; exit 1; }
if grep -qE '^[0-9]+ (error|where) ' <<<"$trace"; then
  echo "the packaged demo reported an error:"; grep -E '^[0-9]+ (error|where) ' <<<"$trace"; exit 1
fi
[ "$before" = "$(snapshot)" ] || { echo "the run changed the unpacked tree"; exit 1; }

appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/org.tirudemo.player.metainfo.xml"
report=$(desktop-file-validate "$root/usr/share/applications/tiru_demo.desktop")
[ -z "$report" ] || { echo "desktop-file-validate: $report"; exit 1; }
echo "package $(basename "$deb"): lintian clean, plays, entries validate"
