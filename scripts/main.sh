#!/usr/bin/env bash
# The main job: set up, build the plug-in, install it where Linux hosts look, render a demo.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# A build of its own, without the tests: the installed plug-in carries none of the checks that
# the test build compiles into it (leak detector, logged assertions).
build_dir=${LUMETTO_BUILD_DIR:-$here/build-release}

"$here/scripts/setup.sh"
LUMETTO_BUILD_DIR="$build_dir" \
  LUMETTO_CONFIGURE_OPTIONS="-DLUMETTO_BUILD_TESTS=OFF -DLUMETTO_BUILD_BENCHMARKS=OFF" \
  "$here/scripts/build.sh" --target Lumetto_VST3 lumetto_render

bundle=$(find "$build_dir/source/Lumetto_artefacts" -type d -name Lumetto.vst3 | head -n 1)
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Lumetto.vst3"
cp -r "$bundle" "$HOME/.vst3/"
# The build keeps debug information for the tests; hosts don't need it.
strip --strip-debug "$HOME/.vst3/Lumetto.vst3/Contents/x86_64-linux/Lumetto.so"
echo "Installed $HOME/.vst3/Lumetto.vst3"

"$here/scripts/demo.sh" "$build_dir"
