#!/usr/bin/python3
"""Takes the pictures of the editor that the manual shows, and the README's picture.

Usage: make_screenshots.py LUMETTO_SCREENSHOT

Each shot opens the built plug-in's editor through the given lumetto_screenshot tool, puts it
into a state (a preset, parameters, clicks and keys) and keeps a part of the window. The parts
are written to resources/manual/screenshots/ as plain RGB PNG files, and the whole default
window at 960 pixels to docs/editor.png. Run it through scripts/screenshots.sh, which builds
the tool and gives it a fresh home folder, so that no preset of the user's own shows.

Needs Pillow (Debian's python3-pil) under /usr/bin/python3.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

REPO_ROOT = Path(__file__).resolve().parents[2]
SHOTS = REPO_ROOT / "resources" / "manual" / "screenshots"
README_PICTURE = REPO_ROOT / "docs" / "editor.png"
PRESETS = REPO_ROOT / "resources" / "presets"

# The manual's pictures come from the largest window, so that a figure across the page still
# has over 200 pixels per inch. Crops are given on the editor's 1200 x 750 design canvas.
WIDTH = 1520
CANVAS_WIDTH = 1200

PRESET_MENU = (541, 49)
TIMING_BUTTON = (120, 678)
MANUAL_LINK = (972, 48)


def preset(name):
    return ["--preset", str(PRESETS / f"{name}.lumetto")]


def click(point):
    return ["--click", f"{point[0]},{point[1]}"]


# name: (arguments of lumetto_screenshot, area of the canvas to keep or None for the whole window).
# Menus may reach below the window; the picture then takes them in, and an area is cut to it.
MANUAL_SHOTS = {
    "window": ([], None),
    "envelope-pan": (preset("Pan Pulse"), (26, 80, 1148, 250)),
    "timing-menu": (click(TIMING_BUTTON), (47, 632, 264, 213)),
    "build": (["--set", "build_enabled=1"], (806, 322, 372, 264)),
    "stereo": (preset("Pan Pulse"), (330, 636, 516, 70)),
    "preset-menu": (click(PRESET_MENU), (410, 20, 341, 648)),
    "save-panel": (click(PRESET_MENU) + ["--press", "up"] * 3 + ["--press", "return"], (255, 100, 450, 230)),
    "manual-callout": (click(MANUAL_LINK), (880, 22, 300, 100)),
    "status-bypassed": (["--set", "bypass=1"], (10, 716, 870, 30)),
}


def take(tool, arguments, width, output):
    subprocess.run([tool, "--width", str(width), *arguments, "--out", str(output)], check=True,
                   stdout=subprocess.DEVNULL)
    with Image.open(output) as picture:
        return picture.convert("RGB")


def crop(picture, area, width):
    if area is None:
        return picture
    scale = width / CANVAS_WIDTH
    x, y, w, h = area
    box = (round(x * scale), round(y * scale), min(round((x + w) * scale), picture.width),
           min(round((y + h) * scale), picture.height))
    return picture.crop(box)


def save(picture, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    # Plain RGB without text chunks: the same pixels give the same bytes.
    picture.save(path, "PNG", optimize=True)
    print(f"{path.relative_to(REPO_ROOT)}: {picture.width} x {picture.height}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        raw = Path(scratch) / "shot.png"
        for name, (arguments, area) in MANUAL_SHOTS.items():
            save(crop(take(tool, arguments, WIDTH, raw), area, WIDTH), SHOTS / f"{name}.png")
        save(take(tool, [], 960, raw), README_PICTURE)


if __name__ == "__main__":
    main()
