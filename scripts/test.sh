#!/usr/bin/env bash
# Sets up, builds everything and runs every test (unit, end-to-end through the built bundle).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMETTO_BUILD_DIR:-$here/build}

"$here/scripts/setup.sh"
LUMETTO_BUILD_DIR="$build_dir" "$here/scripts/build.sh"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
