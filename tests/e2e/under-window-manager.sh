#!/usr/bin/env bash
# under-window-manager.sh TEST_BINARY GTEST_FILTER - runs end-to-end editor tests on a virtual
# display of their own with a window manager (openbox), which moves the keyboard focus between
# windows by itself, as a desktop session does; the other test runs have none.
set -euo pipefail
binary=$1 filter=$2
server= manager=
trap 'kill $manager $server 2>/dev/null || true' EXIT

# A number that another server takes first makes Xvfb exit at once: then the next one.
for number in $(seq $((300 + $$ % 200)) 599); do
  Xvfb ":$number" -screen 0 1920x1200x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 & server=$!
  for _ in $(seq 50); do
    DISPLAY=":$number" xdpyinfo >/dev/null 2>&1 && break 2
    kill -0 "$server" 2>/dev/null || continue 2
    sleep 0.1
  done
  kill "$server" 2>/dev/null || true
done
export DISPLAY=":$number"

command -v openbox >/dev/null || { echo "openbox is not installed: run scripts/setup.sh" >&2; exit 1; }
openbox >/dev/null 2>&1 & manager=$!
managing=false
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then managing=true; break; fi
  kill -0 "$manager" 2>/dev/null || break
  sleep 0.1
done
# Without a window manager these runs would only repeat the ones on the bare display.
$managing || { echo "no window manager came up on $DISPLAY" >&2; exit 1; }
"$binary" --gtest_filter="$filter"
