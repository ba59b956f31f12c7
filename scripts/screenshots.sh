#!/usr/bin/env bash
# Pictures of the editor for the documentation, opened through the built Lumetto.vst3 like a
# host does, into out/screenshots/: 960 and 1520 pixels wide, in the default state and with a
# factory preset. Then the committed ones: the user manual's pictures in
# resources/manual/screenshots/ and the README's docs/editor.png (tools/manual/make_screenshots.py).
# Runs its own Xvfb when there is no DISPLAY.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build; brings the tool and the bundle up
# to date first, so that the pictures show the plug-in as the sources are now)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$here/build}
out_dir="$here/out/screenshots"
preset="$here/resources/presets/Utter Annihilation.lumetto"

screenshot="$build_dir/tools/host/lumetto_screenshot"
LUMETTO_BUILD_DIR="$build_dir" "$here/scripts/build.sh" --target lumetto_screenshot

# A fresh home, so that nothing from the user's own folders (their presets) shows.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
# Nothing here should open a file manager or viewer; if a click ever does, this one opens nothing.
mkdir "$home/bin"
printf '#!/bin/sh\nexit 0\n' >"$home/bin/xdg-open"
chmod +x "$home/bin/xdg-open"
export PATH="$home/bin:$PATH"

mkdir -p "$out_dir"
for width in 960 1520; do
  "$screenshot" --width "$width" --out "$out_dir/lumetto-default-$width.png"
  "$screenshot" --width "$width" --preset "$preset" --out "$out_dir/lumetto-utter-annihilation-$width.png"
done

/usr/bin/python3 "$here/tools/manual/make_screenshots.py" "$screenshot"

echo
echo "Screenshots in $out_dir; the manual's in resources/manual/screenshots (rebuild the PDF with"
echo "tools/manual/build_manual.py)"
