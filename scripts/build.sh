#!/usr/bin/env bash
# Configures and builds into a build folder (default: build/). Extra arguments go to cmake --build;
# LUMETTO_CONFIGURE_OPTIONS (space-separated) go to the configure step.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMETTO_BUILD_DIR:-$here/build}
build_type=${LUMETTO_BUILD_TYPE:-RelWithDebInfo}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

read -r -a configure_options <<< "${LUMETTO_CONFIGURE_OPTIONS:-}"
cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${configure_options[@]}" >/dev/null
cmake --build "$build_dir" "$@"
