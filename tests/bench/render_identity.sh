#!/usr/bin/env bash
# Renders the same cases through the bundles of two builds and compares the outputs bit for bit:
# every factory preset and every Build character, filter and harmonic setting, in both sound
# revisions, at 44.1 and 48 kHz, with noise and drums, in blocks of 512 and of 97 samples (a
# size that cuts the steady runs at odd places). 32-bit float output, so equal files mean a
# largest difference of exactly 0.
# Usage: tests/bench/render_identity.sh BUILD_A BUILD_B
set -euo pipefail
a=${1:?"first build directory"}
b=${2:?"second build directory"}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The legacy sound is chosen by the state document: a copy of each preset with it switched.
mkdir -p "$work/states"
python3 - "$here/resources/presets" "$work/states" <<'EOF'
import pathlib, struct, sys
source, target = map(pathlib.Path, sys.argv[1:])
for preset in sorted(source.glob("*.lumetto")):
    data = preset.read_bytes()
    magic, size = data[:4], struct.unpack("<I", data[4:8])[0]
    xml = data[8:8 + size]
    for revision in (b"1", b"0"):
        changed = xml.replace(b'soundRevision="1"', b'soundRevision="' + revision + b'"')
        name = preset.stem.replace(" ", "_") + "-revision" + revision.decode()
        (target / (name + ".lumetto")).write_bytes(magic + struct.pack("<I", len(changed)) + changed)
EOF

cases=()
for state in "$work"/states/*.lumetto; do
  cases+=("--state $state")
done
for revision in 1 0; do
  for character in 0 1 2; do
    for filter in 0 1 2; do
      for harmonic in 0 1; do
        [ "$filter" = 2 ] || [ "$harmonic" = 0 ] || continue
        cases+=("--state $work/states/Warm_Tremolo-revision$revision.lumetto --set build_enabled=1 \
--set drive_character=$character --set filter_type=$filter --set harmonic_mode=$harmonic")
      done
    done
  done
done

renders=0
different=0
for entry in "${cases[@]}"; do
  for rate in 44100 48000; do
    for signal in noise drums; do
      for block in 512 97; do
        # shellcheck disable=SC2086 # the case is separate words
        common=($entry --signal "$signal" --seconds 3 --rate "$rate" --block "$block")
        rm -f "$work/a.wav" "$work/b.wav"
        "$a/tools/host/lumetto_render" "${common[@]}" --out "$work/a.wav" >/dev/null 2>&1
        "$b/tools/host/lumetto_render" "${common[@]}" --out "$work/b.wav" >/dev/null 2>&1
        renders=$((renders + 1))
        if ! cmp -s "$work/a.wav" "$work/b.wav"; then
          different=$((different + 1))
          echo "differs: ${common[*]}"
        fi
      done
    done
  done
done
echo "$renders cases, $different with different output"
[ "$different" = 0 ]
