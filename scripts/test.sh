#!/usr/bin/env bash
# Sets up, builds everything and runs every test (unit, end-to-end through the built bundle).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMETTO_BUILD_DIR:-$here/build}
# From the configure step on: it builds JUCE's juceaide, serially without this.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

"$here/scripts/setup.sh"
# Optimised as the installed plug-in is, so the tests run the same code, but without debug
# information, which costs a quarter of the build's time; the sanitizer build keeps line tables
# for the rare crash that needs them.
cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
LUMETTO_BUILD_DIR="$build_dir" "$here/scripts/build.sh"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
