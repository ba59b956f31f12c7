#!/usr/bin/env bash
# Instructions per stereo sample of Engine::process without Build, counted by callgrind over
# the 480000 samples that lumetto_engine_instructions renders, for the three looks it knows.
# Collection toggles on every function matching 'Engine::process*', so a nested function with
# such a name would switch it off again: Engine's helpers are named otherwise.
# Usage: tests/bench/engine_instructions.sh [build directory]   (default build)
set -euo pipefail
build=${1:-build}
driver="$build/tests/bench/lumetto_engine_instructions"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for look in pulse phase90 pan; do
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='Engine::process*' \
    "$driver" "$look" >"$out/log" 2>&1
  instructions=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/log")
  awk -v name="$look" -v i="$instructions" \
    'BEGIN { printf "Engine %-8s %6.1f instructions per stereo sample\n", name, i / 480000 }'
done
