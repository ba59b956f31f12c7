#!/usr/bin/env python3
"""Writes the three SVG drawings of the editor into resources/drawings/.

Letters are built from rectangles, slanted strokes and elliptic arcs, so the
outlines are exact and every rerun writes the same bytes. Only plain <svg>,
<path>, <rect>, <circle> and <ellipse> with solid fills are used, which is
what juce::Drawable::createFromImageData understands; arcs are written as
cubic Bezier segments rather than SVG arc commands.

Usage: python3 tools/drawings/generate_drawings.py [output folder]
"""

import math
import sys
from pathlib import Path

GENERATOR = "tools/drawings/generate_drawings.py"
REPO_ROOT = Path(__file__).resolve().parents[2]
DEFAULT_OUTPUT = REPO_ROOT / "resources" / "drawings"

WHITE = "#ffffff"
COOL_LIGHT = "#e9f1fc"  # the editor's text colour: a cool off-white on the dark panel


def fmt(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def point(x, y):
    return f"{fmt(x)} {fmt(y)}"


class Outline:
    """Collects closed contours of one filled path (non-zero winding).

    Every contour that adds ink runs clockwise on screen (y pointing down);
    only the hole of a ring runs the other way.
    """

    def __init__(self):
        self.commands = []

    def polygon(self, points):
        first, *rest = points
        self.commands.append("M" + point(*first))
        self.commands.extend("L" + point(*p) for p in rest)
        self.commands.append("Z")

    def rect(self, x, y, w, h):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])

    def slanted_stroke(self, top_centre_x, top_y, bottom_centre_x, bottom_y, width):
        """A straight stroke of the given perpendicular width, cut level at both ends."""
        dx = bottom_centre_x - top_centre_x
        dy = bottom_y - top_y
        half = width * math.hypot(dx, dy) / dy / 2  # horizontal half-width of the cut
        self.polygon([
            (top_centre_x - half, top_y),
            (top_centre_x + half, top_y),
            (bottom_centre_x + half, bottom_y),
            (bottom_centre_x - half, bottom_y),
        ])

    def contour(self, pieces):
        """Joins straight lines ("L", x, y) and arcs ("A", cx, cy, r, a0, a1) into one contour."""
        text = ""
        for piece in pieces:
            if piece[0] == "L":
                text += ("L" if text else "M") + point(piece[1], piece[2])
            else:
                _, cx, cy, r, a0, a1 = piece
                text += elliptic_arc_path(cx, cy, r, r, a0, a1, start=not text)
        self.commands.append(text + "Z")

    def d(self):
        return "".join(self.commands)


def elliptic_arc_path(cx, cy, rx, ry, a0, a1, start):
    """Elliptic arc from angle a0 to a1 (degrees, y down) as cubic Beziers of at most 90 degrees."""
    segments = max(1, math.ceil(abs(a1 - a0) / 90 - 1e-9))
    step = (a1 - a0) / segments
    k = 4 / 3 * math.tan(math.radians(step) / 4)

    def at(a):
        return cx + rx * math.cos(a), cy + ry * math.sin(a)

    text = ("M" if start else "L") + point(*at(math.radians(a0)))
    for i in range(segments):
        s = math.radians(a0 + i * step)
        e = math.radians(a0 + (i + 1) * step)
        c1 = (cx + rx * (math.cos(s) - k * math.sin(s)), cy + ry * (math.sin(s) + k * math.cos(s)))
        c2 = (cx + rx * (math.cos(e) + k * math.sin(e)), cy + ry * (math.sin(e) - k * math.cos(e)))
        text += "C" + point(*c1) + " " + point(*c2) + " " + point(*at(e))
    return text


# ---------------------------------------------------------------------------
# Letters. Each draws into the outline at left edge x, from the cap top down
# through the cap height h, with stroke weight w, within the given width.


def letter_t(o, x, top, h, w, width):
    o.rect(x, top, width, w)
    o.rect(x + (width - w) / 2, top, w, h)


def letter_e(o, x, top, h, w, width):
    o.rect(x, top, w, h)
    o.rect(x, top, width, w)
    o.rect(x, top + (h - w) / 2, width * 0.86, w)
    o.rect(x, top + h - w, width, w)


def letter_l(o, x, top, h, w, width):
    o.rect(x, top, w, h)
    o.rect(x, top + h - w, width, w)


def letter_i(o, x, top, h, w, width):
    o.rect(x, top, w, h)


def letter_s(o, x, top, h, w, width):
    # Two three-quarter elliptic rings that meet in the middle, where their centre lines
    # join smoothly; the open ends are cut along the radius.
    cx = x + width / 2
    r = (h - w) / 4  # vertical radius of each bowl's centre line
    cy_top = top + w / 2 + r
    cy_bottom = cy_top + 2 * r
    rx_out, rx_in = width / 2, width / 2 - w
    ry_out, ry_in = r + w / 2, r - w / 2
    terminal_top, terminal_bottom = 334, 154
    o.commands.append(
        elliptic_arc_path(cx, cy_top, rx_out, ry_out, terminal_top, 90, start=True)
        + elliptic_arc_path(cx, cy_bottom, rx_in, ry_in, -90, terminal_bottom, start=False)
        + elliptic_arc_path(cx, cy_bottom, rx_out, ry_out, terminal_bottom, -90, start=False)
        + elliptic_arc_path(cx, cy_top, rx_in, ry_in, 90, terminal_top, start=False)
        + "Z")


def letter_v(o, x, top, h, w, width):
    cx = x + width / 2
    o.slanted_stroke(x + w * 0.62, top, cx, top + h, w)
    o.slanted_stroke(x + width - w * 0.62, top, cx, top + h, w)


def letter_a(o, x, top, h, w, width):
    cx = x + width / 2
    o.slanted_stroke(cx, top, x + w * 0.62, top + h, w)
    o.slanted_stroke(cx, top, x + width - w * 0.62, top + h, w)
    bar_y = top + h * 0.64
    inset = (bar_y - top) / h * (width / 2 - w * 0.62)  # where the bar meets the strokes
    o.rect(cx - inset, bar_y, 2 * inset, w)


def letter_r(o, x, top, h, w, width):
    bowl_height = h * 0.56
    r = (bowl_height - w) / 2
    bowl_cx = x + width - w / 2 - r
    bowl_cy = top + w / 2 + r
    o.rect(x, top, w, h)
    o.contour([
        ("L", x, top),
        ("A", bowl_cx, bowl_cy, r + w / 2, -90, 90),
        ("L", x, bowl_cy + r + w / 2),
        ("L", x, bowl_cy + r - w / 2),
        ("A", bowl_cx, bowl_cy, r - w / 2, 90, -90),
        ("L", x, top + w),
    ])
    leg_top_x = bowl_cx - r * 0.35
    o.slanted_stroke(leg_top_x, bowl_cy + r - w / 2, x + width - w * 0.6, top + h, w)


def letter_u(o, x, top, h, w, width):
    r_out = width / 2
    cx = x + r_out
    cy = top + h - r_out
    o.contour([
        ("L", x + w, top),
        ("L", x + w, cy),
        ("A", cx, cy, r_out - w, 180, 0),
        ("L", x + width - w, top),
        ("L", x + width, top),
        ("L", x + width, cy),
        ("A", cx, cy, r_out, 0, 180),
        ("L", x, top),
    ])


def letter_m(o, x, top, h, w, width):
    cx = x + width / 2
    meet = top + h * 0.74
    o.rect(x, top, w, h)
    o.rect(x + width - w, top, w, h)
    o.slanted_stroke(x + w / 2, top, cx, meet, w)
    o.slanted_stroke(x + width - w / 2, top, cx, meet, w)


def letter_o(o, x, top, h, w, width):
    o.commands.append(elliptic_arc_path(x + width / 2, top + h / 2, width / 2, h / 2, -90, 270, True) + "Z")
    o.commands.append(
        elliptic_arc_path(x + width / 2, top + h / 2, width / 2 - w, h / 2 - w, 270, -90, True) + "Z")


LETTERS = {"T": letter_t, "E": letter_e, "L": letter_l, "I": letter_i, "S": letter_s,
           "V": letter_v, "A": letter_a, "R": letter_r, "U": letter_u, "M": letter_m, "O": letter_o}


# Letter pairs whose diagonals leave a visibly wider gap than straight sides do,
# tightened by this fraction of the cap height.
KERNING = {"VA": -0.2, "AV": -0.2}


def set_word(word, widths, left, right, top, h, w):
    """Places the letters between left and right with equal optical gaps; one outline per letter."""
    kerns = [KERNING.get(word[i:i + 2], 0.0) * h for i in range(len(word) - 1)]
    gap = (right - left - sum(widths[c] for c in word) - sum(kerns)) / (len(word) - 1)
    outlines = []
    x = left
    for i, c in enumerate(word):
        o = Outline()
        LETTERS[c](o, x, top, h, w, widths[c])
        outlines.append(o)
        if i < len(kerns):
            x += widths[c] + gap + kerns[i]
    return outlines


# ---------------------------------------------------------------------------
# Documents


def svg_document(view_box, body):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f"<!-- Generated by {GENERATOR}; do not edit by hand. -->\n"
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{view_box}">\n'
        f"{body}"
        "</svg>\n"
    )


def word_svg(view_box, word, widths, box, h, w, colour):
    left, right, top = box
    outlines = set_word(word, widths, left, right, top, h, w)
    body = f'  <g fill="{colour}">\n'
    for o in outlines:
        body += f'    <path d="{o.d()}"/>\n'
    body += "  </g>\n"
    return svg_document(view_box, body)


def wordmark():
    # View box 2192 x 478: wide-tracked capitals, a light geometric weight.
    h, w = 300, 46
    widths = {"T": 236, "E": 196, "S": 214, "I": w, "V": 262, "A": 272, "R": 222}
    return word_svg("0 0 2192 478", "TESSIVAR", widths, (44, 2192 - 44, (478 - h) / 2), h, w, WHITE)


def logo():
    # The drawing spans x -6..418 and y -6..37, so the letters fill 0..412 by 0..31.
    h, w = 31, 4.2
    widths = {"L": 23, "U": 29, "M": 36, "E": 24, "T": 29, "O": 34}
    return word_svg("-6 -6 424 43", "LUMETTO", widths, (0, 412, 0), h, w, COOL_LIGHT)


def die():
    # A cube seen from the front and a little from above: the top face is foreshortened,
    # narrower at the back and softly rounded there; the front face carries five pips,
    # the top face one. The light faces read well at the button's low opacity.
    front = '    <path fill="#c9d6e2" d="M7 30H93V96Q93 106 83 106H17Q7 106 7 96Z"/>\n'
    top = '    <path fill="#eef4fb" d="M22 6H78Q82.5 6 84.5 10L93 30H7L15.5 10Q17.5 6 22 6Z"/>\n'
    seam = '    <rect x="7" y="29.2" width="86" height="1.8" fill="#9fb0c0"/>\n'
    pips = '    <ellipse cx="50" cy="17.5" rx="7.5" ry="4.2" fill="#1c2226"/>\n'
    for px, py in [(28, 49), (72, 49), (50, 68), (28, 87), (72, 87)]:
        pips += f'    <circle cx="{px}" cy="{py}" r="7" fill="#1c2226"/>\n'
    return svg_document("0 0 100 112", "  <g>\n" + front + top + seam + pips + "  </g>\n")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    out.mkdir(parents=True, exist_ok=True)
    drawings = {
        "tessivar-wordmark-white.svg": wordmark(),
        "lumetto-cool-light.svg": logo(),
        "randomize-die.svg": die(),
    }
    for name, text in drawings.items():
        (out / name).write_text(text, encoding="utf-8", newline="\n")
        print(f"{name}: {len(text.encode('utf-8'))} bytes")


if __name__ == "__main__":
    main()
