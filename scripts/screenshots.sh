#!/usr/bin/env bash
# Pictures of the editor for the documentation, opened through the built Lumetto.vst3 like a
# host does, into out/screenshots/: 960 and 1520 pixels wide, in the default state and with a
# factory preset. Runs its own Xvfb when there is no DISPLAY.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build; builds the tool when missing)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$here/build}
out_dir="$here/out/screenshots"
preset="$here/resources/presets/Utter Annihilation.lumetto"

screenshot="$build_dir/tools/host/lumetto_screenshot"
if [ ! -x "$screenshot" ]; then
  LUMETTO_BUILD_DIR="$build_dir" "$here/scripts/build.sh" --target lumetto_screenshot
fi

# A fresh home, so that nothing from the user's own folders (their presets) shows.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"

mkdir -p "$out_dir"
for width in 960 1520; do
  "$screenshot" --width "$width" --out "$out_dir/lumetto-default-$width.png"
  "$screenshot" --width "$width" --preset "$preset" --out "$out_dir/lumetto-utter-annihilation-$width.png"
done

echo
echo "Screenshots in $out_dir"
