#!/usr/bin/env bash
# Fuzzes the state loader with the fuzzer of the sanitizer build (run scripts/sanitize.sh first).
#   scripts/fuzz.sh                  a fixed, seeded number of runs from the seed corpus (CI)
#   scripts/fuzz.sh --minutes 240    as long as asked, keeping what it learns in build-sanitize/fuzz/corpus
# Further arguments go to libFuzzer, for instance -jobs=4 -workers=4 for four processes.
# Findings are written to build-sanitize/fuzz/findings/; run the fuzzer on one to reproduce it.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMETTO_SANITIZE_BUILD_DIR:-$here/build-sanitize}
fuzzer="$build_dir/tests/fuzz/lumetto_state_fuzzer"
seed_writer="$build_dir/tests/fuzz/lumetto_fuzz_seeds"
work="$build_dir/fuzz"
ci_runs=30000
minutes=""

if [ "${1:-}" = "--minutes" ]; then
  minutes=${2:?"--minutes needs a number"}
  shift 2
fi
if [ ! -x "$fuzzer" ] || [ ! -x "$seed_writer" ]; then
  echo "fuzz.sh: no fuzzer in $build_dir; run scripts/sanitize.sh first" >&2
  exit 1
fi

rm -rf "$work/seeds"
"$seed_writer" "$here/resources/presets" "$work/seeds"
mkdir -p "$work/findings"
. "$here/scripts/sanitizer-options.sh"

options=(-dict="$here/tests/fuzz/state.dict" -max_len=8192 -timeout=10 -print_final_stats=1
  -artifact_prefix="$work/findings/")
if [ -z "$minutes" ]; then
  # A fresh corpus folder each time, so that every run makes the same runs from the same inputs.
  rm -rf "$work/ci-corpus"
  mkdir -p "$work/ci-corpus"
  "$fuzzer" "${options[@]}" -seed=1 -runs="$ci_runs" "$@" "$work/ci-corpus" "$work/seeds"
else
  mkdir -p "$work/corpus"
  "$fuzzer" "${options[@]}" -max_total_time=$((minutes * 60)) "$@" "$work/corpus" "$work/seeds"
fi
