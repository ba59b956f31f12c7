#!/usr/bin/python3
"""Builds resources/manual/LumettoManual.pdf from resources/manual/source/manual.md.

The source is Markdown of a small kind: '#' and '##' headings, paragraphs,
'- ' and '1. ' lists, '|' tables, '> ' notes, **strong**, `code`, and figure
lines '[[figure:NAME|caption]]' and screenshot lines '[[screenshot:NAME|caption]]'.
The figures are drawn here as vector graphics; the gate curves come from the
same gate formula as the plug-in's sound. The screenshots are the committed
PNG files of resources/manual/screenshots (tools/manual/make_screenshots.py).
Reruns write the same bytes (reportlab's invariant mode).

Needs Debian's python3-reportlab (and python3-pil); run with /usr/bin/python3
from any folder.
"""

import math
import re
import sys
from pathlib import Path

from reportlab import rl_config

rl_config.invariant = 1  # fixed dates and document id, so reruns are byte-identical
rl_config.useA85 = 0  # binary streams: the screenshots would grow by a quarter in ASCII85

from reportlab.graphics import shapes  # noqa: E402
from reportlab.lib import colors  # noqa: E402
from reportlab.lib.enums import TA_LEFT  # noqa: E402
from reportlab.lib.pagesizes import A4  # noqa: E402
from reportlab.lib.styles import ParagraphStyle  # noqa: E402
from reportlab.lib.units import mm  # noqa: E402
from reportlab.lib.utils import ImageReader  # noqa: E402
from reportlab.pdfbase import pdfmetrics  # noqa: E402
from reportlab.pdfbase.ttfonts import TTFont  # noqa: E402
from reportlab.platypus import (  # noqa: E402
    BaseDocTemplate, CondPageBreak, Flowable, Frame, KeepTogether, ListFlowable, ListItem, NextPageTemplate,
    PageBreak, PageTemplate, Paragraph, Spacer, Table, TableStyle)
from reportlab.platypus.tableofcontents import TableOfContents  # noqa: E402
from PIL import Image as PILImage  # noqa: E402

REPO_ROOT = Path(__file__).resolve().parents[2]
SOURCE = REPO_ROOT / "resources" / "manual" / "source" / "manual.md"
OUTPUT = REPO_ROOT / "resources" / "manual" / "LumettoManual.pdf"
FONTS = REPO_ROOT / "resources" / "fonts"
DRAWINGS = REPO_ROOT / "resources" / "drawings"
SCREENSHOTS = REPO_ROOT / "resources" / "manual" / "screenshots"

TITLE = "Lumetto - User Manual"
VERSION = "1.3.0"
AUTHOR = "Tessivar"

# Colours: the plug-in's palette, with darker tints of its blue for print.
INK = colors.HexColor("#1c2630")
MUTED = colors.HexColor("#5b6b78")
ACCENT = colors.HexColor("#a6dcf7")
ACCENT_DARK = colors.HexColor("#1f6f9c")
RULE = colors.HexColor("#c9d6e2")
TINT = colors.HexColor("#eef5fb")
PANEL = colors.HexColor("#171a1c")
PANEL_LINE = colors.HexColor("#3b464b")
LABEL = colors.HexColor("#b4c5ce")
WARNING = colors.HexColor("#ec625c")

PAGE_W, PAGE_H = A4
MARGIN_X, MARGIN_TOP, MARGIN_BOTTOM = 20 * mm, 20 * mm, 22 * mm
FRAME_W = PAGE_W - 2 * MARGIN_X


# ---------------------------------------------------------------------------
# The gate shape of one step, as the plug-in computes it.


def gate_shape(phase, step_ms, attack_ms, release_ms, length_pct):
    t = phase * step_ms
    open_ms = (step_ms * length_pct) * 0.01
    if not t < open_ms:
        return 0.0
    total = attack_ms + release_ms
    k = min(open_ms / total, 1.0) if total > 0 else 1.0
    rise = max(k * attack_ms, 1e-6)
    fall = max(k * release_ms, 1e-6)
    a = min(max(t / rise, 0.0), 1.0)
    r = min(max((open_ms - t) / fall, 0.0), 1.0)

    def h(x):
        return 0.5 - 0.5 * math.cos(3.141592653589793 * x)

    return min(h(a), h(r))


def pulse_curve(steps, step_ms, attack, release, length, depth=100.0, offset=0.0, points=700):
    """Level over `steps` steps: 1 - (1 - gate) x depth, optionally shifted by `offset` steps."""
    out = []
    for i in range(points + 1):
        x = steps * i / points
        phase = (x + offset) - math.floor(x + offset)
        g = gate_shape(phase, step_ms, attack, release, length)
        out.append((x, 1 - (1 - g) * depth * 0.01))
    return out


# ---------------------------------------------------------------------------
# Fonts and text styles


def register_fonts():
    for name, file in (("Figtree", "Figtree-Regular.ttf"), ("Manrope", "Manrope-Medium.ttf")):
        path = FONTS / file
        if not path.is_file():
            sys.exit(f"missing font {path}")
        pdfmetrics.registerFont(TTFont(name, str(path)))


def styles():
    body = ParagraphStyle("body", fontName="Figtree", fontSize=9.6, leading=13.6, textColor=INK,
                          spaceAfter=5.5, alignment=TA_LEFT)
    return {
        "body": body,
        "h1": ParagraphStyle("h1", parent=body, fontName="Manrope", fontSize=19, leading=24,
                             textColor=colors.HexColor("#12202b"), spaceBefore=14, spaceAfter=8),
        "h2": ParagraphStyle("h2", parent=body, fontName="Manrope", fontSize=12.2, leading=16,
                             textColor=ACCENT_DARK, spaceBefore=9, spaceAfter=4),
        "cell": ParagraphStyle("cell", parent=body, fontSize=8.6, leading=11.2, spaceAfter=0),
        "head": ParagraphStyle("head", parent=body, fontName="Manrope", fontSize=8.4, leading=11,
                               textColor=colors.HexColor("#12202b"), spaceAfter=0),
        "caption": ParagraphStyle("caption", parent=body, fontSize=8.3, leading=11, textColor=MUTED,
                                  spaceBefore=3, spaceAfter=10),
        "note": ParagraphStyle("note", parent=body, fontSize=9.2, leading=13, spaceAfter=0),
        "list": ParagraphStyle("list", parent=body, spaceAfter=2.5),
        "toc1": ParagraphStyle("toc1", parent=body, fontName="Manrope", fontSize=10.2, leading=13.5,
                               spaceBefore=3.5, spaceAfter=0),
        "toc2": ParagraphStyle("toc2", parent=body, fontSize=8.8, leading=11.2, leftIndent=14,
                               spaceAfter=0, textColor=colors.HexColor("#33414d")),
    }


NBSP_UNITS = re.compile(r"(\d) (ms|%|dB|Hz|kHz|BPM|MB|°|pixels|steps?)(?!\w)")


def inline(text):
    """Markdown inline marks to reportlab paragraph markup."""
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    # Quoted texts are the plug-in's own words: curly quotes around them, their spaces left alone.
    text = re.sub(r'"([^"]*)"', lambda m: "\u201c" + m.group(1).replace(" ", "\x00") + "\u201d", text)
    text = re.sub(r"`([^`]+)`", lambda m: '<font face="Courier" size="8.8">' + m.group(1).replace(" ", "&nbsp;")
                  + "</font>", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r'<font face="Manrope">\1</font>', text)
    text = NBSP_UNITS.sub("\\1\u00a0\\2", text)
    return text.replace("\x00", " ")


# ---------------------------------------------------------------------------
# Drawing helpers


def svg_paths(file):
    """(fill, d) of every <path> in one of the generated drawings."""
    text = (DRAWINGS / file).read_text(encoding="utf-8")
    group_fill = re.search(r'<g fill="([^"]+)"', text)
    result = []
    for m in re.finditer(r'<path (?:fill="([^"]+)" )?d="([^"]+)"', text):
        result.append((m.group(1) or (group_fill.group(1) if group_fill else "#000000"), m.group(2)))
    return result


def path_commands(d):
    """Absolute M, L, H, V, C, Q, Z path data as (op, points) with quadratics made cubic."""
    tokens = re.findall(r"[MLHVCQZ]|-?[\d.]+(?:e-?\d+)?", d)
    ops, i, cur, start = [], 0, (0.0, 0.0), (0.0, 0.0)

    def take(n):
        nonlocal i
        vals = [float(t) for t in tokens[i:i + n]]
        i += n
        return vals

    while i < len(tokens):
        op = tokens[i]
        i += 1
        if op == "M":
            cur = start = tuple(take(2))
            ops.append(("M", [cur]))
        elif op == "L":
            cur = tuple(take(2))
            ops.append(("L", [cur]))
        elif op == "H":
            cur = (take(1)[0], cur[1])
            ops.append(("L", [cur]))
        elif op == "V":
            cur = (cur[0], take(1)[0])
            ops.append(("L", [cur]))
        elif op == "C":
            v = take(6)
            ops.append(("C", [(v[0], v[1]), (v[2], v[3]), (v[4], v[5])]))
            cur = (v[4], v[5])
        elif op == "Q":
            qx, qy, x, y = take(4)
            c1 = (cur[0] + 2 / 3 * (qx - cur[0]), cur[1] + 2 / 3 * (qy - cur[1]))
            c2 = (x + 2 / 3 * (qx - x), y + 2 / 3 * (qy - y))
            ops.append(("C", [c1, c2, (x, y)]))
            cur = (x, y)
        elif op == "Z":
            ops.append(("Z", []))
            cur = start
    return ops


def placed_svg(file, x, y, width):
    """A generated drawing's view box, scale and filled paths, placed with the view box's left
    edge at x and top at y (y up): (view box, scale, [(fill, [(op, points)])])."""
    text = (DRAWINGS / file).read_text(encoding="utf-8")
    vb = [float(v) for v in re.search(r'viewBox="([^"]+)"', text).group(1).split()]
    s = width / vb[2]
    paths = [
        (fill, [(op, [(x + (px - vb[0]) * s, y - (py - vb[1]) * s) for px, py in pts])
                for op, pts in path_commands(d)])
        for fill, d in svg_paths(file)
    ]
    return text, vb, s, paths


def trace(path, commands, close):
    for op, q in commands:
        if op == "M":
            path.moveTo(*q[0])
        elif op == "L":
            path.lineTo(*q[0])
        elif op == "C":
            path.curveTo(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1])
        else:
            close(path)


def draw_svg_on_canvas(c, file, x, y, width, colour=None):
    """Draws a generated drawing with its view box's left edge at x, top at y (PDF units, y up)."""
    _, vb, s, paths = placed_svg(file, x, y, width)
    for fill, commands in paths:
        c.setFillColor(colour or colors.HexColor(fill))
        p = c.beginPath()
        trace(p, commands, lambda path: path.close())
        c.drawPath(p, stroke=0, fill=1, fillMode=1)
    return vb[3] * s


def text(d, x, y, s, size=7.5, colour=INK, font="Figtree", anchor="start"):
    d.add(shapes.String(x, y, s, fontName=font, fontSize=size, fillColor=colour, textAnchor=anchor))


def arrow(d, x0, y0, x1, y1, colour=INK, width=0.9, head=4.0):
    d.add(shapes.Line(x0, y0, x1, y1, strokeColor=colour, strokeWidth=width))
    a = math.atan2(y1 - y0, x1 - x0)
    left = (x1 - head * math.cos(a - 0.4), y1 - head * math.sin(a - 0.4))
    right = (x1 - head * math.cos(a + 0.4), y1 - head * math.sin(a + 0.4))
    d.add(shapes.Polygon([x1, y1, *left, *right], fillColor=colour, strokeColor=None))


class Plot:
    """A light plot panel with value 0..1 upwards and `x_max` units to the right."""

    def __init__(self, d, x, y, w, h, x_max, title=None, x_label=None, y_ticks=(0, 0.5, 1)):
        self.d, self.x, self.y, self.w, self.h, self.x_max = d, x, y, w, h, x_max
        d.add(shapes.Rect(x, y, w, h, fillColor=colors.HexColor("#f7fafd"), strokeColor=RULE, strokeWidth=0.6))
        for v in y_ticks:
            yy = self.py(v)
            d.add(shapes.Line(x, yy, x + w, yy, strokeColor=RULE, strokeWidth=0.4))
            text(d, x - 3, yy - 2.5, f"{v:.1f}", 6.5, MUTED, anchor="end")
        if title:
            text(d, x + 4, y + h + 4, title, 7.6, INK, "Manrope")
        if x_label:
            text(d, x + w, y - 18, x_label, 6.5, MUTED, anchor="end")

    def px(self, v):
        return self.x + v / self.x_max * self.w

    def py(self, v):
        return self.y + 4 + v * (self.h - 10)

    def vline(self, v, label=None):
        xx = self.px(v)
        self.d.add(shapes.Line(xx, self.y, xx, self.y + self.h, strokeColor=RULE, strokeWidth=0.5,
                               strokeDashArray=[2, 2]))
        if label:
            text(self.d, xx, self.y - 8.5, label, 6.3, MUTED, anchor="middle")

    def curve(self, pts, colour=ACCENT_DARK, width=1.3, fill=False, dash=None, opacity=1.0):
        flat = []
        for x, v in pts:
            flat += [self.px(x), self.py(v)]
        if fill:
            poly = flat + [self.px(pts[-1][0]), self.py(0), self.px(pts[0][0]), self.py(0)]
            self.d.add(shapes.Polygon(poly, fillColor=ACCENT, fillOpacity=0.35, strokeColor=None))
        self.d.add(shapes.PolyLine(flat, strokeColor=colour, strokeWidth=width, strokeDashArray=dash,
                                   strokeOpacity=opacity, strokeLineJoin=1))


# ---------------------------------------------------------------------------
# Figures


def figure_gate_anatomy():
    w, h = FRAME_W, 156
    d = shapes.Drawing(w, h)
    step, attack, release, length = 250.0, 5.0, 40.0, 65.0
    p = Plot(d, 30, 28, w - 40, 100, step, x_label="time in the step (ms)")
    pts = [(step * x, v) for x, v in pulse_curve(1, step, attack, release, length, points=1000)]
    p.curve(pts, fill=True)
    open_ms = step * length / 100
    for v, lab in ((0, "0"), (attack, "5"), (open_ms - release, "122.5"), (open_ms, "162.5"), (step, "250")):
        p.vline(v, lab)

    def bracket(x0, x1, y, label, anchor="middle"):
        d.add(shapes.Line(p.px(x0), y, p.px(x1), y, strokeColor=ACCENT_DARK, strokeWidth=0.8))
        for xx in (x0, x1):
            d.add(shapes.Line(p.px(xx), y - 3, p.px(xx), y + 3, strokeColor=ACCENT_DARK, strokeWidth=0.8))
        if anchor == "middle":
            text(d, p.px((x0 + x1) / 2), y + 4, label, 7, ACCENT_DARK, "Manrope", anchor)
        elif anchor == "start":
            text(d, p.px(x1) + 4, y - 2.5, label, 7, ACCENT_DARK, "Manrope", anchor)
        else:
            text(d, p.px(x0) - 4, y - 2.5, label, 7, ACCENT_DARK, "Manrope", anchor)

    top = p.y + p.h + 8
    bracket(0, open_ms, top, "Length 65 %: the open part")
    bracket(open_ms, step, top, "closed until the next step")
    bracket(0, attack, p.py(0.5), "Attack 5 ms", anchor="start")
    bracket(open_ms - release, open_ms, p.py(0.5), "Release 40 ms", anchor="end")
    return d


def figure_gate_shapes():
    w = FRAME_W
    panel_w, panel_h = (w - 50) / 2, 74
    h = 2 * panel_h + 62
    d = shapes.Drawing(w, h)
    cases = [
        ("Default: Attack 5 ms, Release 40 ms, Length 65 %", 5, 40, 65),
        ("Chop: Attack 0.5 ms, Release 0.5 ms, Length 30 %", 0.5, 0.5, 30),
        ("Soft: Attack 60 ms, Release 150 ms, Length 90 %", 60, 150, 90),
        ("Attack 100 ms + Release 100 ms > Length 50 %: both shortened", 100, 100, 50),
    ]
    for i, (title, a, r, length) in enumerate(cases):
        col, row = i % 2, i // 2
        x = 24 + col * (panel_w + 26)
        y = 14 + (1 - row) * (panel_h + 28)
        p = Plot(d, x, y, panel_w, panel_h, 2, title=title)
        p.curve(pulse_curve(2, 250, a, r, length), fill=True)
        p.vline(1)
    text(d, w, 2, "two steps of 250 ms each", 6.5, MUTED, anchor="end")
    return d


def figure_depth():
    w, h = FRAME_W, 120
    d = shapes.Drawing(w, h)
    p = Plot(d, 30, 16, w - 130, 96, 3, x_label="three steps")
    styles_ = [(100, ACCENT_DARK, None, 1.4), (60, colors.HexColor("#4f98c2"), [4, 2], 1.1),
               (20, colors.HexColor("#8ab9d6"), [1.5, 1.5], 1.1)]
    for depth, colour, dash, width in styles_:
        p.curve(pulse_curve(3, 250, 5, 40, 65, depth), colour, width, dash=dash)
    for i, (depth, colour, dash, width) in enumerate(styles_):
        yy = 92 - i * 16
        d.add(shapes.Line(w - 90, yy, w - 66, yy, strokeColor=colour, strokeWidth=width, strokeDashArray=dash))
        text(d, w - 60, yy - 2.5, f"Depth {depth} %", 7.2)
    return d


def figure_stereo():
    w = FRAME_W
    panel_w, panel_h = (w - 50) / 2, 92
    h = panel_h + 52
    d = shapes.Drawing(w, h)
    left_colour, right_colour = ACCENT_DARK, colors.HexColor("#86c3e6")
    steps, step_ms = 4, 250
    a = Plot(d, 24, 26, panel_w, panel_h, steps, title="Pulse mode, stereo phase 180\u00b0")
    a.curve(pulse_curve(steps, step_ms, 5, 40, 65, offset=0.5), right_colour, 1.1)
    a.curve(pulse_curve(steps, step_ms, 5, 40, 65), left_colour, 1.4)
    b = Plot(d, 50 + panel_w, 26, panel_w, panel_h, steps, title="Pan mode, width 180\u00b0")
    left, right = [], []
    for i in range(701):
        x = steps * i / 700
        level = gate_shape(x - math.floor(x), step_ms, 5, 40, 65)
        pan = math.cos(math.pi * x)
        left.append((x, math.sqrt(max(1 - pan, 0)) * level / math.sqrt(2)))
        right.append((x, math.sqrt(max(1 + pan, 0)) * level / math.sqrt(2)))
    b.curve(right, right_colour, 1.1)
    b.curve(left, left_colour, 1.4)
    for plot in (a, b):
        for s in range(1, steps):
            plot.vline(s)
    for i, (label, colour, width) in enumerate((("left channel", left_colour, 1.4),
                                                ("right channel", right_colour, 1.1))):
        xx = 24 + i * 90
        d.add(shapes.Line(xx, 8, xx + 20, 8, strokeColor=colour, strokeWidth=width))
        text(d, xx + 25, 5.5, label, 7.2)
    return d


def figure_build_sweep():
    w, h = FRAME_W, 190
    d = shapes.Drawing(w, h)
    x0, y0, pw, ph = 42, 28, w - 170, h - 44
    f_min, f_max = 20.0, 20000.0

    def px(b):
        return x0 + b / 100 * pw

    def py(f):
        return y0 + math.log(f / f_min) / math.log(f_max / f_min) * ph

    d.add(shapes.Rect(x0, y0, pw, ph, fillColor=colors.HexColor("#f7fafd"), strokeColor=RULE, strokeWidth=0.6))
    d.add(shapes.Rect(px(55), y0, px(78) - px(55), ph, fillColor=TINT, strokeColor=None))
    d.add(shapes.Rect(px(75), y0 + ph - 10, px(100) - px(75), 10, fillColor=colors.HexColor("#d6e9f6"),
                      strokeColor=None))
    text(d, px(87.5), y0 + ph - 7.5, "tone shelf", 6.3, ACCENT_DARK, anchor="middle")
    text(d, px(66.5), y0 + 4, "LP/HP fade out", 6.3, MUTED, anchor="middle")
    for f, lab in ((20, "20"), (100, "100"), (1000, "1k"), (10000, "10k"), (20000, "20k")):
        d.add(shapes.Line(x0, py(f), x0 + pw, py(f), strokeColor=RULE, strokeWidth=0.4))
        text(d, x0 - 3, py(f) - 2.5, lab, 6.5, MUTED, anchor="end")
    for b in (0, 25, 50, 75, 100):
        text(d, px(b), y0 - 9, f"{b} %", 6.5, MUTED, anchor="middle")
    text(d, x0 + pw, y0 - 19, "Build", 6.8, MUTED, anchor="end")
    text(d, x0 - 30, y0 + ph + 6, "Hz", 6.8, MUTED)

    def sweep(fn, colour, dash=None, width=1.4, stop=100):
        pts = []
        for i in range(201):
            b = stop * i / 200
            pts += [px(b), py(fn(b / 100))]
        d.add(shapes.PolyLine(pts, strokeColor=colour, strokeWidth=width, strokeDashArray=dash))

    lp = colors.HexColor("#1f6f9c")
    hp = colors.HexColor("#c0504d")
    pk = colors.HexColor("#3d8b5a")
    hm = colors.HexColor("#8a6bb3")
    sweep(lambda b: 180 * (18000 / 180) ** min(b / 0.78, 1), lp, stop=78)
    sweep(lambda b: 12000 * 0.005 ** min(b / 0.78, 1), hp, stop=78)
    sweep(lambda b: 100 * 90 ** b, pk)
    sweep(lambda b: 60 * 150 ** b, hm, dash=[3, 2], width=1.1)
    legend = (("Low Pass corner", lp, None), ("High Pass corner", hp, None), ("Peak centre", pk, None),
              ("Harmonic fundamental", hm, [3, 2]))
    for i, (label, colour, dash) in enumerate(legend):
        yy = y0 + ph - 12 - i * 15
        d.add(shapes.Line(x0 + pw + 12, yy, x0 + pw + 30, yy, strokeColor=colour, strokeWidth=1.4,
                          strokeDashArray=dash))
        text(d, x0 + pw + 34, yy - 2.5, label, 7)
    return d


def figure_signal_flow():
    w, h = FRAME_W, 172
    d = shapes.Drawing(w, h)

    def box(x, y, bw, bh, title, sub=None, fill=TINT, stroke=RULE, title_colour=INK):
        d.add(shapes.Rect(x, y, bw, bh, rx=4, ry=4, fillColor=fill, strokeColor=stroke, strokeWidth=0.7))
        ty = y + bh / 2 + (2 if sub else -2.8)
        text(d, x + bw / 2, ty, title, 7.6, title_colour, "Manrope", "middle")
        if sub:
            text(d, x + bw / 2, ty - 10, sub, 6.4, MUTED, anchor="middle")

    # Build stage: its own frame around four blocks.
    bx, by, bw, bh = 60, 84, 330, 66
    d.add(shapes.Rect(bx, by, bw, bh, rx=6, ry=6, fillColor=None, strokeColor=ACCENT_DARK, strokeWidth=0.8,
                      strokeDashArray=[3, 2]))
    text(d, bx + 6, by + bh + 4, "BUILD (tone stage, when switched on)", 7, ACCENT_DARK, "Manrope")
    blocks = [("Drive", "Warm / Grit / Heavy"), ("Auto gain", "level match"),
              ("Filter", "LP / HP / Peak / Harm."), ("Tone", "shelf, Build over 75 %")]
    inner_w, gap = 68, 12
    for i, (title, sub) in enumerate(blocks):
        x = bx + 10 + i * (inner_w + gap)
        box(x, by + 14, inner_w, 36, title, sub, fill=colors.white)
        if i:
            arrow(d, x - gap, by + 32, x - 1, by + 32)
    box(4, 96, 44, 40, "Input", fill=colors.white)
    arrow(d, 48, 116, bx + 9, 116)
    # Mix: Build faded against the dry signal, which enters from below.
    mx, my = 424, 116
    arrow(d, bx + bw - 10, 116, mx - 13, my)
    d.add(shapes.Line(26, 96, 26, 72, strokeColor=MUTED, strokeWidth=0.8))
    d.add(shapes.Line(26, 72, mx, 72, strokeColor=MUTED, strokeWidth=0.8))
    arrow(d, mx, 72, mx, my - 13, MUTED)
    text(d, 200, 76, "dry signal", 6.6, MUTED, anchor="middle")
    d.add(shapes.Circle(mx, my, 13, fillColor=colors.white, strokeColor=ACCENT_DARK, strokeWidth=0.8))
    text(d, mx, my - 2.5, "mix", 6.8, ACCENT_DARK, "Manrope", "middle")
    text(d, mx, my + 27, "Build on/off", 6.3, MUTED, anchor="middle")
    text(d, mx, my + 19, "fades between", 6.3, MUTED, anchor="middle")

    # Lower row: pulse, stereo, output; fed from the mix around the right-hand side.
    ly, rw, rgap, row_x = 18, 84, 14, 48
    right = w - 4
    d.add(shapes.Line(mx + 13, my, right, my, strokeColor=INK, strokeWidth=0.9))
    d.add(shapes.Line(right, my, right, 62, strokeColor=INK, strokeWidth=0.9))
    d.add(shapes.Line(right, 62, 36, 62, strokeColor=INK, strokeWidth=0.9))
    d.add(shapes.Line(36, 62, 36, ly + 18, strokeColor=INK, strokeWidth=0.9))
    arrow(d, 36, ly + 18, row_x - 1, ly + 18)
    row = [("Pulse gate", "rate and shape"), ("Depth", "how far it closes"),
           ("Stereo", "phase offset or Pan"), ("Output", "-24 to +6 dB")]
    for i, (title, sub) in enumerate(row):
        x = row_x + i * (rw + rgap)
        box(x, ly, rw, 36, title, sub, fill=colors.white)
        if i:
            arrow(d, x - rgap, ly + 18, x - 1, ly + 18)
    ox = row_x + 4 * (rw + rgap) - rgap
    arrow(d, ox, ly + 18, ox + rgap - 1, ly + 18)
    box(ox + rgap, ly, right - 8 - ox - rgap, 36, "Out", fill=colors.white)
    return d


# ---------------------------------------------------------------------------
# Screenshots

# The fewest pixels per inch a screenshot gets on the page: smaller pictures are shown smaller
# rather than scaled up.
SCREENSHOT_PPI = 180

# Numbered marks on the whole window, at points of the editor's 1200 x 750 design canvas: at a
# corner of or beside the control each one names, where it hides none of the window's texts.
# The caption in the manual's source says what each number is.
WINDOW_MARKS = [
    (1, 419, 28),     # preset menu
    (2, 664, 28),     # Previous and Next
    (3, 748, 33),     # Randomize
    (4, 890, 49),     # the wordmark that opens the manual
    (5, 1178, 51),    # Bypass
    (6, 36, 88),      # envelope display
    (7, 45, 339),     # Rate, with Sync and Hz
    (8, 277, 389),    # Attack, Release, Length and Depth
    (9, 826, 336),    # Build
    (10, 951, 420),   # link and Build on/off
    (11, 1035, 336),  # Drive
    (12, 893, 526),   # Filter and Character
    (13, 124, 646),   # Timing and Snap
    (14, 472, 646),   # stereo mode and phase
    (15, 1020, 620),  # Output
    (16, 256, 731),   # status line
]
SCREENSHOT_MARKS = {"window": WINDOW_MARKS}


class Screenshot(Flowable):
    """A picture of the editor, at most as wide as the text, never scaled up past
    SCREENSHOT_PPI, with its numbered marks if it has any."""

    def __init__(self, name):
        super().__init__()
        self.path = SCREENSHOTS / f"{name}.png"
        if not self.path.is_file():
            sys.exit(f"missing screenshot {self.path}; run scripts/screenshots.sh")
        with PILImage.open(self.path) as picture:
            self.pixels = picture.size
        scale = min(FRAME_W / self.pixels[0], 72 / SCREENSHOT_PPI)
        self.width, self.height = self.pixels[0] * scale, self.pixels[1] * scale
        self.marks = SCREENSHOT_MARKS.get(name, [])
        self.hAlign = "LEFT"  # in line with its caption

    def wrap(self, available_width, available_height):
        return self.width, self.height

    def draw(self):
        c = self.canv
        # Read through ImageReader, so that the picture is named after its pixels, not after
        # the folder the repository lies in: the PDF is then the same from every checkout.
        c.drawImage(ImageReader(str(self.path)), 0, 0, self.width, self.height)
        scale = self.width / 1200  # marks only go on pictures of the whole window
        for number, x, y in self.marks:
            draw_mark(c, x * scale, self.height - y * scale, number)


def draw_mark(c, x, y, number):
    radius = 4.8
    c.saveState()
    c.setFillColor(ACCENT)
    c.setStrokeColor(PANEL)
    c.setLineWidth(0.9)
    c.circle(x, y, radius, stroke=1, fill=1)
    c.setFillColor(PANEL)
    c.setFont("Manrope", 5.8)
    c.drawCentredString(x, y - 2.0, str(number))
    c.restoreState()


FIGURES = {
    "signal-flow": figure_signal_flow,
    "gate-anatomy": figure_gate_anatomy,
    "gate-shapes": figure_gate_shapes,
    "depth": figure_depth,
    "stereo": figure_stereo,
    "build-sweep": figure_build_sweep,
}


# ---------------------------------------------------------------------------
# Markdown to flowables


def table_flowable(rows, st):
    header, body = rows[0], rows[2:]
    n = len(header)
    data = [[Paragraph(inline(c), st["head"]) for c in header]]
    data += [[Paragraph(inline(c), st["cell"]) for c in row] for row in body]
    widths = column_widths([header] + body, n)
    t = Table(data, colWidths=widths, repeatRows=1, hAlign="LEFT")
    t.setStyle(TableStyle([
        ("BACKGROUND", (0, 0), (-1, 0), TINT),
        ("LINEBELOW", (0, 0), (-1, 0), 0.8, ACCENT_DARK),
        ("LINEBELOW", (0, 1), (-1, -1), 0.4, RULE),
        ("VALIGN", (0, 0), (-1, -1), "TOP"),
        ("TOPPADDING", (0, 0), (-1, -1), 3.2),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 3.6),
        ("LEFTPADDING", (0, 0), (-1, -1), 4),
        ("RIGHTPADDING", (0, 0), (-1, -1), 6),
    ]))
    return t


def column_widths(rows, n):
    """Shares the frame width by each column's longest text, with a floor so short columns stay legible."""
    longest = [max(len(re.sub(r"[*`]", "", r[i])) for r in rows if i < len(r)) for i in range(n)]
    weights = [min(max(length, 9), 70) ** 0.85 for length in longest]
    total = sum(weights)
    return [FRAME_W * wgt / total for wgt in weights]


def note_flowable(lines, st):
    p = Paragraph(inline(" ".join(lines)), st["note"])
    t = Table([[p]], colWidths=[FRAME_W])
    t.setStyle(TableStyle([
        ("BACKGROUND", (0, 0), (-1, -1), TINT),
        ("LINEBEFORE", (0, 0), (0, -1), 2.2, ACCENT_DARK),
        ("LEFTPADDING", (0, 0), (-1, -1), 10),
        ("RIGHTPADDING", (0, 0), (-1, -1), 10),
        ("TOPPADDING", (0, 0), (-1, -1), 7),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 8),
    ]))
    return [Spacer(1, 3), t, Spacer(1, 8)]


def list_flowable(items, ordered, st):
    return ListFlowable(
        [ListItem(Paragraph(inline(i), st["list"]), leftIndent=14) for i in items],
        bulletType="1" if ordered else "bullet", start=1 if ordered else "\u2022",
        bulletFontName="Manrope" if ordered else "Figtree", bulletFontSize=9.4,
        bulletOffsetY=-1.2, bulletColor=ACCENT_DARK, leftIndent=14, bulletDedent=11, spaceAfter=5)


class Heading(Paragraph):
    def __init__(self, text_, style, level):
        super().__init__(inline(text_), style)
        self.toc_level = level
        self.toc_text = text_


def parse(markdown, st):
    flow = []
    blocks = re.split(r"\n\s*\n", re.sub(r"<!--.*?-->", "", markdown, flags=re.S).strip())
    for block in blocks:
        lines = block.strip("\n").split("\n")
        first = lines[0]
        if first.startswith("# "):
            flow.append(Heading(first[2:], st["h1"], 0))
        elif first.startswith("## "):
            flow.append(Heading(first[3:], st["h2"], 1))
        elif first.startswith("|"):
            rows = [[c.strip() for c in ln.strip().strip("|").split("|")] for ln in lines]
            table = table_flowable(rows, st)
            # Short tables stay whole; long ones may run over a page with their header repeated.
            flow += [KeepTogether([table]) if len(rows) <= 12 else table, Spacer(1, 9)]
        elif first.startswith("> "):
            flow += note_flowable([ln[2:] for ln in lines], st)
        elif first.startswith("- "):
            flow.append(list_flowable([ln[2:] for ln in lines], False, st))
        elif re.match(r"\d+\. ", first):
            flow.append(list_flowable([re.sub(r"^\d+\. ", "", ln) for ln in lines], True, st))
        elif first.startswith("[[figure:") or first.startswith("[[screenshot:"):
            kind, name, caption = re.match(r"\[\[(figure|screenshot):([\w-]+)\|(.*)\]\]", first).groups()
            picture = FIGURES[name]() if kind == "figure" else Screenshot(name)
            flow.append(KeepTogether([Spacer(1, 4), picture, Paragraph(inline(caption), st["caption"])]))
        else:
            flow.append(Paragraph(inline(" ".join(lines)), st["body"]))
    return keep_headings_with_next(keep_lead_ins_with_next(flow))


def keep_lead_ins_with_next(flow):
    """A paragraph that ends in a colon introduces what follows and moves with it."""
    result = []
    i = 0
    while i < len(flow):
        f = flow[i]
        if (type(f) is Paragraph and f.text.rstrip().endswith(":") and i + 1 < len(flow)
                and isinstance(flow[i + 1], (ListFlowable, KeepTogether))):
            following = flow[i + 1]
            content = following._content if isinstance(following, KeepTogether) else [following]
            result.append(KeepTogether([f] + content))
            i += 2
        else:
            result.append(f)
            i += 1
    return result


def keep_headings_with_next(flow):
    """Binds headings to what follows, so that no heading ends a page.

    A paragraph or figure moves with its heading; before a table or list, which may
    run over pages, the heading only asks for some room.
    """
    result = []
    i = 0
    while i < len(flow):
        if not isinstance(flow[i], Heading):
            result.append(flow[i])
            i += 1
            continue
        headings = []
        while i < len(flow) and isinstance(flow[i], Heading):
            headings.append(flow[i])
            i += 1
        following = flow[i] if i < len(flow) else None
        if isinstance(following, (Table, ListFlowable)):
            result += [CondPageBreak(170)] + headings
        elif following is not None:
            # A nested KeepTogether reports an endless height, so its content joins the group.
            content = following._content if isinstance(following, KeepTogether) else [following]
            result.append(KeepTogether(headings + content))
            i += 1
        else:
            result += headings
    return result


# ---------------------------------------------------------------------------
# Document


class ManualDocument(BaseDocTemplate):
    def __init__(self, filename, **kw):
        super().__init__(filename, pagesize=A4, leftMargin=MARGIN_X, rightMargin=MARGIN_X,
                         topMargin=MARGIN_TOP, bottomMargin=MARGIN_BOTTOM, title=TITLE, author=AUTHOR,
                         subject=f"User manual of the Lumetto audio effect, version {VERSION}",
                         creator="tools/manual/build_manual.py", invariant=1, **kw)
        frame = Frame(MARGIN_X, MARGIN_BOTTOM, FRAME_W, PAGE_H - MARGIN_TOP - MARGIN_BOTTOM, id="body",
                      leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
        self.addPageTemplates([PageTemplate("cover", [frame], onPage=draw_cover),
                               PageTemplate("body", [frame], onPage=draw_page_furniture)])

    def afterFlowable(self, flowable):
        if isinstance(flowable, Heading):
            key = f"h{self.seq.nextf('heading')}"
            self.canv.bookmarkPage(key)
            self.canv.addOutlineEntry(flowable.toc_text, key, level=flowable.toc_level, closed=True)
            self.notify("TOCEntry", (flowable.toc_level, inline(flowable.toc_text), self.page, key))


def draw_cover(c, doc):
    c.saveState()
    c.setFillColor(PANEL)
    c.rect(0, 0, PAGE_W, PAGE_H, stroke=0, fill=1)
    logo_w = 300
    draw_svg_on_canvas(c, "lumetto-cool-light.svg", (PAGE_W - logo_w) / 2, PAGE_H * 0.62, logo_w)
    c.setFillColor(ACCENT)
    c.setFont("Manrope", 15)
    c.drawCentredString(PAGE_W / 2, PAGE_H * 0.62 - 58, "User Manual")
    c.setFillColor(LABEL)
    c.setFont("Figtree", 10.5)
    c.drawCentredString(PAGE_W / 2, PAGE_H * 0.62 - 78, f"Version {VERSION}")
    c.setStrokeColor(PANEL_LINE)
    c.setLineWidth(0.6)
    c.line(PAGE_W / 2 - 60, PAGE_H * 0.62 - 36, PAGE_W / 2 + 60, PAGE_H * 0.62 - 36)
    mark_w = 120
    draw_svg_on_canvas(c, "tessivar-wordmark-white.svg", (PAGE_W - mark_w) / 2, 70, mark_w)
    c.restoreState()


def draw_page_furniture(c, doc):
    c.saveState()
    c.setStrokeColor(RULE)
    c.setLineWidth(0.5)
    y = MARGIN_BOTTOM - 10
    c.line(MARGIN_X, y, PAGE_W - MARGIN_X, y)
    c.setFont("Figtree", 7.8)
    c.setFillColor(MUTED)
    c.drawString(MARGIN_X, y - 11, f"Lumetto {VERSION}  \u00b7  User Manual")
    c.drawRightString(PAGE_W - MARGIN_X, y - 11, str(doc.page))
    c.restoreState()


def build(source=SOURCE, output=OUTPUT):
    register_fonts()
    st = styles()
    toc = TableOfContents(levelStyles=[st["toc1"], st["toc2"]], dotsMinLevel=0,
                          tableStyle=TableStyle([("VALIGN", (0, 0), (-1, -1), "TOP"),
                                                 ("LEFTPADDING", (0, 0), (-1, -1), 0),
                                                 ("RIGHTPADDING", (0, 0), (-1, -1), 0),
                                                 ("TOPPADDING", (0, 0), (-1, -1), 0),
                                                 ("BOTTOMPADDING", (0, 0), (-1, -1), 0)]))
    story = [NextPageTemplate("body"), PageBreak(),
             Paragraph("Contents", st["h1"]), Spacer(1, 4), toc, PageBreak()]
    story += parse(source.read_text(encoding="utf-8"), st)
    output.parent.mkdir(parents=True, exist_ok=True)
    doc = ManualDocument(str(output))
    doc.multiBuild(story)
    data = output.read_bytes()
    if not data.startswith(b"%PDF-1.4"):
        sys.exit(f"{output} is not PDF 1.4")
    print(f"{output.relative_to(REPO_ROOT)}: {len(data)} bytes, {doc.page} pages")


if __name__ == "__main__":
    build()
