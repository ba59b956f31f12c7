#!/usr/bin/env bash
# Renders three short demos through the built Lumetto.vst3 with the offline host, into out/.
# Usage: scripts/demo.sh [BUILD_DIR]   (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$here/build}" && pwd)
out_dir="$here/out"

render="$build_dir/tools/host/lumetto_render"
if [ ! -x "$render" ]; then
  echo "demo.sh: no lumetto_render in $build_dir; build the lumetto_render target first" >&2
  exit 1
fi

bundles=("$build_dir"/source/Lumetto_artefacts/*/VST3/Lumetto.vst3)
if [ ! -d "${bundles[0]}" ]; then
  echo "demo.sh: no Lumetto.vst3 in $build_dir; build the Lumetto_VST3 target first" >&2
  exit 1
fi
bundle="${bundles[0]}"

mkdir -p "$out_dir"

# A sustained chord pulsed in eighths at 120 BPM, every setting at its default.
"$render" "$bundle" --signal chord --bpm 120 --timesig 4/4 --play-from 0 --seconds 6 \
  --out "$out_dir/lumetto-chord-eighths.wav"

# A drum loop pulsed in sixteenths with short, snappy gates, panned across the stereo field.
"$render" "$bundle" --signal drums --bpm 120 --timesig 4/4 --play-from 0 --seconds 6 \
  --set rate_dial=1/16 --set attack_ms=2 --set release_ms=30 --set length_pct=50 \
  --set stereo_mode=Pan --set stereo_phase=180 \
  --out "$out_dir/lumetto-drums-sixteenths-pan.wav"

# The same loop through a factory preset whose Build stage drives the Heavy model.
"$render" "$bundle" --signal drums --bpm 120 --timesig 4/4 --play-from 0 --seconds 6 \
  --state "$here/resources/presets/Utter Annihilation.lumetto" \
  --out "$out_dir/lumetto-drums-utter-annihilation.wav"

echo
echo "Demo renders:"
echo "  $out_dir/lumetto-chord-eighths.wav"
echo "  $out_dir/lumetto-drums-sixteenths-pan.wav"
echo "  $out_dir/lumetto-drums-utter-annihilation.wav"
