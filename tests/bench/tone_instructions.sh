#!/usr/bin/env bash
# Instructions per stereo sample of the Build tone stage, counted by callgrind: everything
# executed inside BuildStage::process, divided by its number of calls (the benchmark's fixed
# number of iterations of 512 samples, plus 4 blocks of warm-up).
# Usage: tests/bench/tone_instructions.sh [build directory]   (default build)
# Collection toggles on that function by its exact name: a pattern ending in '*' would also
# match the stage's own processSample, processBlock ..., each of which would switch it off again.
set -euo pipefail
build=${1:-build}
process='BuildStage::process(std::span<double const, 2ul>, std::span<double, 2ul>, int, std::span<double const, 3ul>, std::span<double const, 3ul>, bool, double, double)'
bench="$build/tests/bench/lumetto_tone_bench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for case in Warm Grit Heavy HeavyHarmonic Heavy44k; do
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$process" \
    "$bench" --benchmark_filter="^buildStage/$case/" >"$out/log" 2>&1
  instructions=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/log")
  iterations=$(awk -v c="buildStage/$case/" 'index($1, c) == 1 { print $6 }' "$out/log")
  awk -v name="$case" -v i="$instructions" -v n="$iterations" \
    'BEGIN { printf "Build %-14s %6.0f instructions per stereo sample\n", name, i / ((n + 4) * 512) }'
done
