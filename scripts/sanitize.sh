#!/usr/bin/env bash
# Builds everything (plug-in bundle, offline host, tests, fuzzer) with AddressSanitizer and
# UndefinedBehaviorSanitizer using Debian's clang into build-sanitize/, and runs every test there.
# The first finding stops the program and fails its test.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMETTO_SANITIZE_BUILD_DIR:-$here/build-sanitize}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

"$here/scripts/setup.sh"

# -O1 with line tables only: quick to build, fast enough to run, and findings still name files
# and lines. No benchmarks: their figures would mean nothing here.
cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DLUMETTO_SANITIZE=ON -DLUMETTO_FUZZ=ON -DLUMETTO_BUILD_BENCHMARKS=OFF >/dev/null
# The build runs JUCE's VST3 helper, itself sanitized, to write the bundle's module information.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build_dir"

# Every unit test, and every end-to-end test but repeats of the slowest ones (see the README's
# development notes): of the bad-input renders the infinities (NaN and 1e30 stay); of the
# 10-second loud-noise renders 48 and 96 kHz (44.1 kHz, where the Heavy model interpolates its
# taps, stays); the editor flows whose paths the editor's unit tests take in-process (saving and
# deleting a preset, the popups, the manual, the preset menu's flows); the sweep over the
# window's width range; the keyboard flows' second run under a window manager; the repeated
# flows with boxes and other programs' windows (the two that close the editor's window stay);
# and the leak checks through JUCE's leak detector, as LeakSanitizer checks every process here.
skip='^e2e\.WithBuildOn/LumettoBadInput\..*/(PlusInfinity|MinusInfinity)'
skip+='|^e2e\.SampleRates/LumettoBuildStage\.StaysFiniteAndBoundedOnLongLoudNoise/At(48000|96000)'
skip+='|^e2e\.EditorFlows\.(APresetSavedUnderATypedName|EachPopupOpensAtItsButton|APopupDismissedWithEscape'
skip+='|TheManualLinkOpens)'
skip+='|^e2e\.EditorPresetFlows\.'
skip+='|^e2e\.EditorWindow\.FollowsTheHostResizingAcrossTheWidthRange'
skip+='|^e2e\.EditorLeaks\.'
skip+='|^e2e\.EditorKeyboardUnderAWindowManager'
skip+='|^e2e\.EditorWindowsComeAndGo\.(TheManualsWarning|TheDeleteQuestion|AFileDialog|TheUserFolder)'

. "$here/scripts/sanitizer-options.sh"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -E "$skip"
