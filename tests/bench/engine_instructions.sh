#!/usr/bin/env bash
# Instructions per stereo sample of Engine::process without Build, counted by callgrind over
# the 480000 samples that lumetto_engine_instructions renders, for the three looks it knows.
# Collection toggles on Engine::process by its exact name: a pattern ending in '*' would also
# match any nested function whose name starts the same, and switch collection off inside it.
# Usage: tests/bench/engine_instructions.sh [build directory]   (default build)
set -euo pipefail
build=${1:-build}
process='Engine::process(float* const*, int, int, EngineSettings const&, TransportInfo const&, bool)'
driver="$build/tests/bench/lumetto_engine_instructions"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for look in pulse phase90 pan; do
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$process" \
    "$driver" "$look" >"$out/log" 2>&1
  instructions=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/log")
  awk -v name="$look" -v i="$instructions" \
    'BEGIN { printf "Engine %-8s %6.1f instructions per stereo sample\n", name, i / 480000 }'
done
