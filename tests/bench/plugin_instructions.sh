#!/usr/bin/env bash
# The plug-in as a host sees it: instructions per stereo sample of the whole VST3 process call,
# counted by callgrind while the render host plays 1 s of stereo noise through the built bundle
# (512-sample blocks, 120 BPM), and the realtime factor of each case next to a bypassed instance
# rendered alternately in the same run.
# Collection toggles on the wrapper's process call by its exact name: a pattern ending in '*'
# would also match nested functions (processAudio, processBlock ...), and each of those would
# switch collection off again inside it.
# Usage: tests/bench/plugin_instructions.sh [build directory]   (default build)
set -euo pipefail
build=${1:-build}
render="$build/tools/host/lumetto_render"
process='juce::JuceVST3Component::process(Steinberg::Vst::ProcessData&)'
seconds=${LUMETTO_TIMING_SECONDS:-4} # of timing per case
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cases=(
  "pulse only, 48 kHz|48000|"
  "Build on, Warm, defaults, 48 kHz|48000|--set build_enabled=1"
  "Build on, Heavy, 48 kHz|48000|--set build_enabled=1 --set drive_character=Heavy"
  "Build on, Heavy, 44.1 kHz|44100|--set build_enabled=1 --set drive_character=Heavy"
)

printf '| case | instructions per stereo sample | realtime factor | bypassed instance |\n'
printf '|---|---|---|---|\n'
for entry in "${cases[@]}"; do
  IFS='|' read -r name rate settings <<<"$entry"
  # shellcheck disable=SC2086 # the settings are separate words
  common=(--signal noise --seconds 1 --block 512 --bpm 120 --rate "$rate" $settings --out "$out/render.wav")
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$process" \
    "$render" "${common[@]}" >"$out/log" 2>&1
  instructions=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/log")
  "$render" "${common[@]}" --time "$seconds" >"$out/timing"
  factor=$(sed -n 's/^realtime factor \([0-9.]*\) .*/\1/p' "$out/timing")
  bypassed=$(sed -n 's/.*bypassed instance \([0-9.]*\).*/\1/p' "$out/timing")
  awk -v name="$name" -v i="$instructions" -v n="$rate" -v f="$factor" -v b="$bypassed" \
    'BEGIN { printf "| %s | %.0f | %.0f | %.0f |\n", name, i / n, f, b }'
done
