#!/usr/bin/python3
"""Draws every raster image of the Lumetto editor into resources/images/.

Run with Debian's Python (python3-pil, python3-numpy):
    /usr/bin/python3 tools/artwork/generate_artwork.py            # write the PNGs
    /usr/bin/python3 tools/artwork/generate_artwork.py --check    # compare with the committed PNGs
    /usr/bin/python3 tools/artwork/generate_artwork.py --mockup /tmp/mockup.png

Everything is computed from fixed numbers and fixed seeds, so every run writes
the same bytes. Shapes are drawn as signed distance fields with analytic
anti-aliasing, which keeps edges clean without supersampling.
"""

import argparse
import hashlib
import io
import math
import sys
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, PngImagePlugin

REPO = Path(__file__).resolve().parents[2]
IMAGES = REPO / "resources" / "images"
SCRIPT_NAME = "tools/artwork/generate_artwork.py"

CANVAS_W, CANVAS_H = 1200, 750
BACKPLATE_W, BACKPLATE_H = 1585, 992

# Control bounds on the 1200 x 750 design canvas (x, y, width, height), as the
# editor lays them out. The backplate's panels, seats and pockets are derived
# from these, so that they sit under the controls at every window size.
CONTROLS = {
    "envelope": (36, 88, 1129, 234),
    "rate": (45, 339, 204, 234),
    "attack": (277, 389, 124, 185),
    "release": (407, 389, 124, 185),
    "length": (537, 389, 124, 185),
    "depth": (668, 389, 124, 185),
    "build": (826, 336, 117, 169),
    "drive": (1035, 336, 117, 169),
    "output": (1020, 620, 111, 129),
    "sync": (73, 576, 70, 24),
    "hz": (146, 576, 70, 24),
    "timing": (48, 660, 144, 37),
    "snap": (224, 665, 50, 24),
    "pulse": (340, 660, 85, 37),
    "pan": (425, 660, 85, 37),
    "stereoPhase": (544, 666, 287, 22),
    "filter": (820, 537, 157, 37),
    "character": (1015, 537, 145, 37),
    "link": (965, 404, 48, 30),
    "buildPower": (967, 438, 44, 24),
    "presetMenu": (419, 28, 245, 43),
    "previousPreset": (664, 28, 34, 43),
    "nextPreset": (698, 28, 34, 43),
    "randomize": (748, 33, 39, 34),
    "bypass": (1060, 36, 101, 30),
    "manualLink": (908, 32, 128, 33),
    "version": (28, 721, 100, 17),
    "status": (275, 718, 620, 24),
    "logo": (48, 38, 313, 33),
}

# Captions the editor paints onto the backplate; the deck panels must hold them.
CAPTIONS = {
    "timingCaption": (49, 639, 144, 15),
    "snapCaption": (220, 639, 70, 15),
    "stereoCaption": (340, 639, 166, 15),
    "phaseCaption": (546, 639, 190, 15),
    "phaseValue": (790, 638, 41, 16),
    "phaseMin": (546, 694, 30, 14),
    "phaseMax": (800, 694, 31, 14),
    "outputCaption": (932, 665, 85, 20),
    "filterCaption": (823, 518, 150, 16),
    "characterCaption": (1018, 518, 140, 16),
    "linkedCaption": (946, 386, 86, 14),
    "buildOnCaption": (947, 469, 84, 15),
}

# The envelope screen's bezel, outside the envelope's bounds; its outer edges
# are the left and right edges of every panel.
SCREEN_BEZEL = 4
CONTENT_LEFT = CONTROLS["envelope"][0] - SCREEN_BEZEL
CONTENT_RIGHT = CONTROLS["envelope"][0] + CONTROLS["envelope"][2] + SCREEN_BEZEL
PANEL_GAP = 6

PANEL_GROUPS = {
    "header": ["presetMenu", "previousPreset", "nextPreset", "randomize", "bypass", "manualLink", "logo"],
    "rateSection": ["rate", "sync", "hz"],
    "pulseSection": ["attack", "release", "length", "depth"],
    "buildSection": ["build", "drive", "link", "buildPower", "filter", "character",
                     "filterCaption", "characterCaption"],
    "deck": ["timing", "snap", "pulse", "pan", "stereoPhase", "output", "status",
             "timingCaption", "phaseMin", "phaseMax", "outputCaption"],
}

# Button groups that get a shallow pocket in the plate around them.
POCKETS = [["sync", "hz"], ["timing"], ["pulse", "pan"], ["filter"], ["character"],
           ["bypass"], ["presetMenu", "previousPreset", "nextPreset"]]

MACHINED = ("attack", "release", "length", "depth")

# Knob face geometry as the look and feel draws it: image size D from the
# slider width, face scale k (face radius = D / 2 x k), tick base radius b.
# Build and Drive sliders start 24 pixels below the knob's top.
KNOB_FACE_SCALE = {"machined": 0.74, "rate": 0.8, "output": 0.71875, "build": 0.75, "drive": 0.75}

# Outer radius of each knob's skirt as a fraction of D; the skirt and its
# contact shadow (CONTACT_SHADOW further out) stay inside the tick scale.
KNOB_COLLAR = {"machined": 0.425, "rate": 0.445, "build": 0.41, "drive": 0.41, "output": 0.40}
CONTACT_SHADOW = 0.035


def knob_geometry(name):
    x, y, w, _ = CONTROLS[name]
    top = y + 24 if name in ("build", "drive") else y
    kind = "machined" if name in MACHINED else name
    if kind == "machined":
        size = w * 67 / 76
    elif kind == "rate":
        size = float(w)
    else:
        size = w - 14.0
    # The image square is laid out from the slider's top-left corner on its width.
    offset = w / 2 - size / 2
    centre = (x + w / 2, top + w / 2)
    face_radius = size / 2 * KNOB_FACE_SCALE[kind]
    tick_base = (0.465 if kind == "machined" else 0.435) * size
    has_ticks = kind != "rate"
    return dict(kind=kind, centre=centre, size=size, face_radius=face_radius,
                tick_base=tick_base, has_ticks=has_ticks, origin=(x + offset, top + offset))


def union(names, table):
    rects = [table[n] for n in names]
    x0 = min(r[0] for r in rects)
    y0 = min(r[1] for r in rects)
    x1 = max(r[0] + r[2] for r in rects)
    y1 = max(r[1] + r[3] for r in rects)
    return x0, y0, x1, y1


def all_bounds():
    return {**CONTROLS, **CAPTIONS}


def panel_rects():
    """Section plates around their controls. The header, the knob row and the
    deck span the content width; within the row, neighbouring plates meet
    halfway between their controls; plates are PANEL_GAP apart everywhere."""
    bounds = all_bounds()
    pad = 8
    groups = {name: union(members, bounds) for name, members in PANEL_GROUPS.items()}
    envelope_top = CONTROLS["envelope"][1] - SCREEN_BEZEL
    envelope_bottom = CONTROLS["envelope"][1] + CONTROLS["envelope"][3] + SCREEN_BEZEL

    header = (CONTENT_LEFT, groups["header"][1] - pad, CONTENT_RIGHT, envelope_top - PANEL_GAP)

    row = ["rateSection", "pulseSection", "buildSection"]
    row_top = envelope_bottom + PANEL_GAP
    row_bottom = max(groups[n][3] for n in row) + pad
    edges = [CONTENT_LEFT]
    for left, right in zip(row, row[1:]):
        middle = (groups[left][2] + groups[right][0]) / 2
        edges += [middle - PANEL_GAP / 2, middle + PANEL_GAP / 2]
    edges.append(CONTENT_RIGHT)
    rects = {"header": header}
    for i, name in enumerate(row):
        rects[name] = (edges[2 * i], row_top, edges[2 * i + 1], row_bottom)

    rects["deck"] = (CONTENT_LEFT, row_bottom + PANEL_GAP, CONTENT_RIGHT, CANVAS_H - PANEL_GAP)
    return rects


# ---------------------------------------------------------------- drawing core

def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def hex_rgb(value):
    return np.array([(value >> 16) & 255, (value >> 8) & 255, value & 255], dtype=np.float32) / 255.0


class Surface:
    """An RGB float image with canvas coordinates for each pixel centre."""

    def __init__(self, width, height, scale_x, scale_y):
        self.rgb = np.zeros((height, width, 3), dtype=np.float32)
        py, px = np.mgrid[0:height, 0:width].astype(np.float32)
        self.u = (px + 0.5) / scale_x
        self.v = (py + 0.5) / scale_y
        self.pixels_per_unit = (scale_x + scale_y) / 2

    def coverage(self, distance, soften=0.0):
        """Anti-aliased inside-ness of a signed distance (negative inside)."""
        width = 1.0 / self.pixels_per_unit + soften
        return np.clip(0.5 - distance / width, 0.0, 1.0)

    def paint(self, colour, alpha):
        colour = np.asarray(colour, dtype=np.float32)
        a = np.asarray(alpha, dtype=np.float32)[..., None]
        self.rgb = self.rgb * (1 - a) + colour * a


def sd_round_rect(u, v, rect, radius):
    x0, y0, x1, y1 = rect
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    qx = np.abs(u - cx) - hx
    qy = np.abs(v - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - radius


def sd_circle(u, v, centre, radius):
    return np.hypot(u - centre[0], v - centre[1]) - radius


def sd_arc(u, v, centre, radius, half_width, half_angle):
    """A band along a circle, centred on twelve o'clock, with round caps."""
    dx, dy = u - centre[0], v - centre[1]
    angle = np.arctan2(dx, -dy)
    band = np.abs(np.hypot(dx, dy) - radius) - half_width
    cap_x = centre[0] + radius * math.sin(half_angle)
    cap_y = centre[1] - radius * math.cos(half_angle)
    to_cap = np.hypot(np.abs(u - centre[0]) - (cap_x - centre[0]), v - cap_y) - half_width
    return np.where(np.abs(angle) <= half_angle, band, to_cap)


def normal_y(distance):
    """Vertical component of the outward normal of a distance field."""
    gy, gx = np.gradient(distance)
    length = np.hypot(gx, gy) + 1e-6
    return gy / length


def brushed_texture(rng, height, width, amplitude):
    """Horizontal brushing: every row has its own slowly drifting brightness.
    Long runs along each row keep the PNG small."""
    row_bias = rng.standard_normal(height).astype(np.float32)
    row_bias = np.convolve(row_bias, [0.25, 0.5, 0.25], mode="same")
    knots = 24
    drift = rng.standard_normal((height, knots)).astype(np.float32) * 0.6
    xs = np.linspace(0, knots - 1, width, dtype=np.float32)
    i0 = np.floor(xs).astype(int)
    i1 = np.minimum(i0 + 1, knots - 1)
    f = smoothstep(0.0, 1.0, xs - i0)
    along = drift[:, i0] * (1 - f) + drift[:, i1] * f
    return (row_bias[:, None] + along) * amplitude


# ---------------------------------------------------------------- backplate

CHASSIS_TOP = 0x1b2125
CHASSIS_BOTTOM = 0x111518
PLATE_TOP = 0x222a2f
PLATE_BOTTOM = 0x191f23
SCREEN_TOP = 0x080c0e
SCREEN_BOTTOM = 0x0d1316
SEAT = 0x0e1215
ACCENT = 0xa6dcf7


def vertical_gradient(surface, top, bottom, y0, y1):
    t = np.clip((surface.v - y0) / max(y1 - y0, 1e-3), 0, 1)[..., None]
    return hex_rgb(top) * (1 - t) + hex_rgb(bottom) * t


def draw_raised_plate(s, rect, radius, texture):
    d = sd_round_rect(s.u, s.v, rect, radius)
    shadow = sd_round_rect(s.u, s.v - 2.5, rect, radius)
    s.paint((0, 0, 0), 0.55 * (1 - smoothstep(-2.0, 6.0, shadow)))
    inside = s.coverage(d)
    fill = vertical_gradient(s, PLATE_TOP, PLATE_BOTTOM, rect[1], rect[3])
    s.paint(fill + texture[..., None], inside)
    # Bevel: the upper lip catches the light, the lower one falls into shade.
    ny = normal_y(d)
    lip = s.coverage(np.abs(d + 0.9) - 0.9) * inside
    s.paint((1, 1, 1), lip * np.clip(-ny, 0, 1) * 0.13)
    s.paint((0, 0, 0), lip * np.clip(ny, 0, 1) * 0.45)
    # A cool hairline just inside the top edge, the panel's only accent.
    top_line = s.coverage(np.abs(s.v - (rect[1] + 2.2)) - 0.35) * s.coverage(d + 10)
    s.paint(hex_rgb(ACCENT), top_line * 0.10)


def draw_recess(s, rect, radius, fill_top, fill_bottom, depth=1.0):
    d = sd_round_rect(s.u, s.v, rect, radius)
    inside = s.coverage(d)
    # Lit lower lip outside the recess.
    lower_lip = s.coverage(np.abs(d - 0.8) - 0.6) * np.clip(normal_y(d), 0, 1)
    s.paint((1, 1, 1), lower_lip * 0.10 * depth)
    s.paint(vertical_gradient(s, fill_top, fill_bottom, rect[1], rect[3]), inside)
    # The upper wall shades the recess floor below it.
    inner = np.clip(-d, 0, None)
    top_shade = (1 - smoothstep(0.0, 7.0 * depth, s.v - rect[1])) * inside
    s.paint((0, 0, 0), top_shade * 0.35 * depth)
    edge = (1 - smoothstep(0.0, 2.5, inner)) * inside
    s.paint((0, 0, 0), edge * 0.5 * depth)
    return d


def draw_knob_seat(s, geometry):
    centre = geometry["centre"]
    size = geometry["size"]
    collar = KNOB_COLLAR[geometry["kind"]] * size
    seat_radius = collar + 3.0
    d = sd_circle(s.u, s.v, centre, seat_radius)
    inside = s.coverage(d)
    ny = normal_y(d)
    lip = s.coverage(np.abs(d - 0.8) - 0.7)
    s.paint((1, 1, 1), lip * np.clip(ny, 0, 1) * 0.12)
    s.paint((0, 0, 0), lip * np.clip(-ny, 0, 1) * 0.35)
    s.paint(hex_rgb(SEAT), inside)
    rim = (1 - smoothstep(0.0, 4.0, -d)) * inside
    s.paint((0, 0, 0), rim * 0.45)
    if not geometry["has_ticks"]:
        # The Rate knob has no tick scale: a faint cool arc marks its sweep.
        arc = sd_arc(s.u, s.v, centre, seat_radius + 5.5, 0.7, math.radians(135))
        s.paint(hex_rgb(ACCENT), s.coverage(arc) * 0.28)
    else:
        # An engraved track under the 270-degree tick scale.
        base = geometry["tick_base"]
        track = sd_arc(s.u, s.v, centre, base + 5.4, 3.9, math.radians(135))
        on_track = s.coverage(track)
        s.paint(hex_rgb(0x11161a), on_track * 0.85)
        track_ny = normal_y(track)
        track_lip = s.coverage(np.abs(track - 0.5) - 0.5)
        s.paint((1, 1, 1), track_lip * np.clip(track_ny, 0, 1) * 0.07)
        s.paint((0, 0, 0), track_lip * np.clip(-track_ny, 0, 1) * 0.30)


def draw_screw(s, centre):
    d = sd_circle(s.u, s.v, centre, 5.0)
    s.paint((0, 0, 0), 0.5 * (1 - smoothstep(-1.0, 2.5, sd_circle(s.u, s.v - 1.2, centre, 5.0))))
    shade = np.clip(0.5 - 0.5 * (s.v - centre[1]) / 5.0, 0, 1)[..., None]
    s.paint(hex_rgb(0x1c2328) * (1 - shade) + hex_rgb(0x4a565e) * shade, s.coverage(d))
    slot = sd_round_rect(s.u, s.v, (centre[0] - 3.6, centre[1] - 0.6, centre[0] + 3.6, centre[1] + 0.6), 0.5)
    s.paint(hex_rgb(0x0b0e10), s.coverage(slot) * 0.9)


def draw_backplate():
    rng = np.random.default_rng(0x1B2C3D)
    s = Surface(BACKPLATE_W, BACKPLATE_H, BACKPLATE_W / CANVAS_W, BACKPLATE_H / CANVAS_H)
    s.rgb[:] = vertical_gradient(s, CHASSIS_TOP, CHASSIS_BOTTOM, 0, CANVAS_H)
    chassis_texture = brushed_texture(rng, BACKPLATE_H, BACKPLATE_W, 0.0035)
    s.rgb += chassis_texture[..., None]

    # The outer rim: the 5-pixel border that the runtime grain leaves bare.
    frame = sd_round_rect(s.u, s.v, (0, 0, CANVAS_W, CANVAS_H), 10)
    rim = s.coverage(np.abs(frame + 2.5) - 2.5)
    s.paint(hex_rgb(0x0b0e10), rim)
    inner_edge = s.coverage(np.abs(frame + 5.3) - 0.4)
    s.paint((1, 1, 1), inner_edge * np.clip(-normal_y(frame), 0, 1) * 0.10)

    for corner in ((18, 18), (CANVAS_W - 18, 18), (18, CANVAS_H - 18), (CANVAS_W - 18, CANVAS_H - 18)):
        draw_screw(s, corner)

    plate_texture = brushed_texture(rng, BACKPLATE_H, BACKPLATE_W, 0.0055)
    for rect in panel_rects().values():
        draw_raised_plate(s, rect, 8, plate_texture)

    draw_envelope_screen(s)

    for members in POCKETS:
        x0, y0, x1, y1 = union(members, CONTROLS)
        draw_recess(s, (x0 - 4, y0 - 4, x1 + 4, y1 + 4), 6, 0x161c20, 0x1a2125, depth=0.6)

    # A slot for the stereo phase slider's track.
    x, y, w, h = CONTROLS["stereoPhase"]
    cy = y + h / 2
    draw_recess(s, (x - 9, cy - 5, x + w + 9, cy + 5), 5, 0x0f1316, 0x151b1f, depth=0.5)

    for name in ("rate",) + MACHINED + ("build", "drive", "output"):
        draw_knob_seat(s, knob_geometry(name))

    return to_image(s.rgb, "RGB")


def draw_envelope_screen(s):
    x, y, w, h = CONTROLS["envelope"]
    rect = (x, y, x + w, y + h)
    # Bezel around the screen, then the screen itself, recessed.
    e = SCREEN_BEZEL
    outer = (rect[0] - e, rect[1] - e, rect[2] + e, rect[3] + e)
    bezel = sd_round_rect(s.u, s.v, outer, 9)
    s.paint((0, 0, 0), 0.5 * (1 - smoothstep(-2.0, 6.0, sd_round_rect(s.u, s.v - 2.5, outer, 9))))
    s.paint(vertical_gradient(s, 0x2a3338, 0x12171a, outer[1], outer[3]), s.coverage(bezel))
    s.paint((1, 1, 1), s.coverage(np.abs(bezel + 0.6) - 0.5) * np.clip(-normal_y(bezel), 0, 1) * 0.12)
    draw_recess(s, rect, 6, SCREEN_TOP, SCREEN_BOTTOM, depth=1.2)
    # A faint cool glow rising from the bottom of the screen.
    glow = (1 - smoothstep(0.0, 1.0, (rect[3] - s.v) / h)) * s.coverage(sd_round_rect(s.u, s.v, rect, 6))
    s.paint(hex_rgb(0x2a4a5c), glow * 0.10)


# ---------------------------------------------------------------- knob faces

# Metal colours: dark, low-contrast faces so the bright pointer stays legible.
FINISHES = {
    "machined": dict(base=0x3a444c, light=0x8593a0, dark=0x20272d, collar=0x161b1f),
    "titanium": dict(base=0x45494c, light=0x9aa0a3, dark=0x25292c, collar=0x191b1d),
    "rate": dict(base=0x323c44, light=0x7e8e9c, dark=0x1b2227, collar=0x13181b),
    "build": dict(base=0x343d44, light=0x7d8b97, dark=0x1c2227, collar=0x14191c),
    "drive": dict(base=0x363c42, light=0x828b94, dark=0x1d2226, collar=0x15181b),
    "output": dict(base=0x30393f, light=0x76848f, dark=0x1a2025, collar=0x13171a),
}


def draw_knob_face(size, face_scale, collar_fraction, finish, display_size, seed):
    """An RGBA knob face, size x size pixels, centred, with no pointer: the look
    and feel draws the pointer, the ticks and the state overlays on top.

    display_size is the face's size on the design canvas; fine detail (rings,
    knurling) is sized from it so the texture reads the same on every knob."""
    rng = np.random.default_rng(seed)
    f = FINISHES[finish]
    py, px = np.mgrid[0:size, 0:size].astype(np.float32)
    dx = (px + 0.5) / size - 0.5
    dy = (py + 0.5) / size - 0.5
    rho = np.hypot(dx, dy)
    theta = np.arctan2(dx, -dy)  # clockwise from twelve o'clock
    ny = np.where(rho > 0, dy / np.maximum(rho, 1e-6), 0)
    nx = np.where(rho > 0, dx / np.maximum(rho, 1e-6), 0)
    aa = 1.0 / size

    def cover(distance):
        return np.clip(0.5 - distance / aa, 0, 1)

    face_r = face_scale / 2
    collar_r = collar_fraction
    units_per_display_pixel = 1.0 / display_size

    rgb = np.zeros((size, size, 3), dtype=np.float32)
    alpha = np.zeros((size, size), dtype=np.float32)

    def paint(colour, a):
        nonlocal rgb, alpha
        a = np.asarray(a, dtype=np.float32)
        colour = np.asarray(colour, dtype=np.float32)
        # Straight-alpha "over".
        out_a = a + alpha * (1 - a)
        safe = np.maximum(out_a, 1e-6)[..., None]
        rgb = (colour * a[..., None] + rgb * (alpha * (1 - a))[..., None]) / safe
        alpha = out_a

    # Contact shadow in the seat, slightly below the knob.
    shadow_rho = np.hypot(dx, dy - 0.012)
    shadow = (1 - smoothstep(collar_r - 0.02, collar_r + CONTACT_SHADOW, shadow_rho)) * 0.6
    paint((0, 0, 0), shadow)

    # Collar: a dark skirt that tilts outward, lit from above, finely knurled.
    light_dir = np.clip(-ny * 0.8 - nx * 0.25, -1, 1)
    knurl_count = max(24, int(round(2 * math.pi * collar_r * display_size / 4.0)))
    knurl = 0.5 + 0.5 * np.cos(theta * knurl_count)
    collar_shade = 0.5 + 0.5 * light_dir
    collar_rgb = (hex_rgb(f["collar"]) * (0.75 + 0.9 * collar_shade[..., None])
                  + (knurl[..., None] - 0.5) * 0.025)
    paint(collar_rgb, cover(rho - collar_r))
    outer_rim = cover(np.abs(rho - (collar_r - 0.6 * units_per_display_pixel)) - 0.5 * units_per_display_pixel)
    paint((1, 1, 1), outer_rim * np.clip(light_dir, 0, 1) * 0.22)

    # The gap between skirt and face.
    groove_r = face_r + 0.9 * units_per_display_pixel
    paint(hex_rgb(0x07090a), cover(rho - groove_r) * 0.9)

    # Face: spun metal with concentric rings and the bow-tie highlight of a
    # lathe-turned surface lit from the upper left.
    t = rho / face_r
    ring_count = face_r * display_size / 2.6
    ring_phase = rng.uniform(0, 2 * math.pi, 4)
    ring_weights = (0.5, 0.3, 0.2, 0.15)
    ring_freqs = (1.0, 1.618, 2.7, 0.37)
    rings = sum(w * np.sin(2 * math.pi * ring_count * fr * t + ph)
                for w, fr, ph in zip(ring_weights, ring_freqs, ring_phase))
    light_angle = math.radians(-35)
    lobe = np.abs(np.cos(theta - light_angle)) ** 6
    side_lobe = np.abs(np.sin(theta - light_angle)) ** 10 * 0.25
    radial_fade = smoothstep(0.08, 0.75, t)
    sheen = (lobe + side_lobe) * radial_fade
    vertical = 0.5 - 0.5 * (dy / face_r)  # brighter toward the top
    shade = np.clip(0.18 + 0.32 * vertical + 0.55 * sheen, 0, 1)[..., None]
    base = hex_rgb(f["dark"]) * (1 - shade) + hex_rgb(f["light"]) * shade
    base = base * 0.8 + hex_rgb(f["base"]) * 0.2
    face_rgb = base + (rings * 0.012)[..., None]
    paint(face_rgb, cover(rho - face_r))

    # Chamfer at the face edge: bright toward the light, dark away from it.
    chamfer_w = max(2.2 * units_per_display_pixel, 0.012)
    in_chamfer = cover(rho - face_r) * (1 - cover(rho - (face_r - chamfer_w)))
    chamfer_light = np.clip(light_dir, -1, 1)
    paint((1, 1, 1), in_chamfer * np.clip(chamfer_light, 0, 1) * 0.35)
    paint((0, 0, 0), in_chamfer * np.clip(-chamfer_light, 0, 1) * 0.45)

    # Centre cap: a shallow dish inside the pointer's inner end (0.34 R).
    cap_r = face_r * 0.27
    cap_edge = cover(np.abs(rho - cap_r) - 0.6 * units_per_display_pixel)
    paint((0, 0, 0), cap_edge * np.clip(light_dir, 0, 1) * 0.35)
    paint((1, 1, 1), cap_edge * np.clip(-light_dir, 0, 1) * 0.12)
    cap_inside = cover(rho - (cap_r - 0.8 * units_per_display_pixel))
    dish = np.clip(0.5 - 0.5 * light_dir * (1 - rho / cap_r), 0, 1)
    paint(hex_rgb(f["base"]) * (0.8 + 0.4 * dish[..., None]), cap_inside * 0.55)

    rgba = np.concatenate([np.clip(rgb, 0, 1), alpha[..., None]], axis=-1)
    # Colour under fully transparent pixels is irrelevant: zero it to compress.
    rgba[alpha <= 0.0] = 0
    return rgba


def knob_image(name, finish, image_size, seed):
    geometry = knob_geometry(name)
    kind = geometry["kind"]
    face = draw_knob_face(image_size, KNOB_FACE_SCALE[kind], KNOB_COLLAR[kind], finish,
                          geometry["size"], seed)
    return to_image(face, "RGBA")


def machined_dial(image_size, clip, finish, seed):
    """The machined dial sits in a larger transparent square; only the clip
    rectangle is ever drawn, so the dial fills exactly that square."""
    x, y, side = clip
    display = knob_geometry("attack")["size"]
    face = draw_knob_face(side, KNOB_FACE_SCALE["machined"], KNOB_COLLAR["machined"], finish, display, seed)
    full = np.zeros((image_size, image_size, 4), dtype=np.float32)
    full[y:y + side, x:x + side] = face
    return to_image(full, "RGBA")


# ---------------------------------------------------------------- unused extras

def display_bezel():
    """The envelope screen's bezel on its own, with a clear window."""
    width, height = 1495, 312
    x, y, w, h = CONTROLS["envelope"]
    s = Surface(width, height, width / w, height / h)
    rect = (0, 0, w, h)
    d = sd_round_rect(s.u, s.v, rect, 6)
    window = sd_round_rect(s.u, s.v, (6, 6, w - 6, h - 6), 4)
    ring = s.coverage(d) * (1 - s.coverage(window))
    rgb = vertical_gradient(s, 0x2a3338, 0x12171a, 0, h)
    lit = np.clip(-normal_y(d), 0, 1)[..., None]
    rgb = rgb + lit * 0.06
    glass = s.coverage(window) * (1 - smoothstep(0.0, 1.0, s.v / h)) * 0.10
    alpha = np.maximum(ring, glass)
    rgb = np.where((glass > ring)[..., None], hex_rgb(0x2a4a5c), rgb)
    rgba = np.concatenate([np.clip(rgb, 0, 1), alpha[..., None]], axis=-1)
    rgba[alpha <= 0.0] = 0
    return to_image(rgba, "RGBA")


def chassis_grain():
    """A 32 x 32 tile of the same faint streaky grain the editor overlays."""
    rng = np.random.default_rng(0x6A11)
    row = (rng.random(32, dtype=np.float32) - 0.5) * 0.45
    v = (rng.random((32, 32), dtype=np.float32) - 0.5) * 0.8 + row[:, None]
    white = v > 0
    alpha = np.where(white, v * 0.055, -v * 0.22)
    rgb = np.where(white[..., None], 1.0, 0.0) * np.ones((32, 32, 3), dtype=np.float32)
    return to_image(np.concatenate([rgb, alpha[..., None]], axis=-1), "RGBA")


# ---------------------------------------------------------------- output

def to_image(array, mode):
    data = np.clip(np.rint(np.clip(array, 0, 1) * 255), 0, 255).astype(np.uint8)
    return Image.fromarray(data, mode)


def png_bytes(image):
    info = PngImagePlugin.PngInfo()
    info.add_text("Comment", f"Generated by {SCRIPT_NAME}; do not edit by hand.")
    buffer = io.BytesIO()
    image.save(buffer, "PNG", optimize=True, pnginfo=info)
    return buffer.getvalue()


MACHINED_DIAL_CLIP = (45, 22, 1160)  # x, y, side: the square the look and feel cuts out


def build_all():
    return {
        # A titanium variant of the machined dial and four small machined faces: not drawn by the editor.
        "reference-titanium-dial.png": lambda: knob_image("attack", "titanium", 1024, 11),
        "approved-rate-material.png": lambda: knob_image("rate", "rate", 271, 13),
        "approved-attack-material.png": lambda: knob_image("attack", "machined", 135, 14),
        "approved-release-material.png": lambda: knob_image("release", "machined", 135, 15),
        "approved-length-material.png": lambda: knob_image("length", "machined", 135, 16),
        "approved-depth-material.png": lambda: knob_image("depth", "machined", 135, 17),
        "approved-build-material.png": lambda: knob_image("build", "build", 137, 18),
        "approved-drive-material.png": lambda: knob_image("drive", "drive", 137, 19),
        "approved-output-material.png": lambda: knob_image("output", "output", 129, 20),
        "approved-display-bezel.png": display_bezel,
        "approved-chassis-grain.png": chassis_grain,
        "premium-chassis-backplate-v1.png": draw_backplate,
        "premium-machined-dial-v1.png": lambda: machined_dial(1254, MACHINED_DIAL_CLIP, "machined", 24),
    }


def check_geometry():
    """Every knob's skirt and shadow must end before its tick scale begins."""
    problems = []
    for name in ("rate",) + MACHINED + ("build", "drive", "output"):
        g = knob_geometry(name)
        outer = (KNOB_COLLAR[g["kind"]] + CONTACT_SHADOW) * g["size"]
        if g["has_ticks"] and outer >= g["tick_base"] + 2.7:
            problems.append(f"{name}: knob shadow reaches {outer:.1f}, ticks start at {g['tick_base'] + 2.7:.1f}")
        if KNOB_COLLAR[g["kind"]] * g["size"] <= g["face_radius"]:
            problems.append(f"{name}: skirt inside the face")
    return problems


# Pixel size and mode each file must have.
EXPECTED = {
    "reference-titanium-dial.png": ((1024, 1024), "RGBA"),
    "approved-rate-material.png": ((271, 271), "RGBA"),
    "approved-attack-material.png": ((135, 135), "RGBA"),
    "approved-release-material.png": ((135, 135), "RGBA"),
    "approved-length-material.png": ((135, 135), "RGBA"),
    "approved-depth-material.png": ((135, 135), "RGBA"),
    "approved-build-material.png": ((137, 137), "RGBA"),
    "approved-drive-material.png": ((137, 137), "RGBA"),
    "approved-output-material.png": ((129, 129), "RGBA"),
    "approved-display-bezel.png": ((1495, 312), "RGBA"),
    "approved-chassis-grain.png": ((32, 32), "RGBA"),
    "premium-chassis-backplate-v1.png": ((1585, 992), "RGB"),
    "premium-machined-dial-v1.png": ((1254, 1254), "RGBA"),
}


def verify_file(path):
    size, mode = EXPECTED[path.name]
    with Image.open(path) as image:
        problems = []
        if image.format != "PNG":
            problems.append(f"format {image.format}")
        if image.size != size:
            problems.append(f"size {image.size}, expected {size}")
        if image.mode != mode:
            problems.append(f"mode {image.mode}, expected {mode}")
        return problems


def runtime_grain(factor):
    """The grain the editor lays over the backplate, at factor x the canvas,
    outside a 5-pixel border and outside the envelope."""
    rng = np.random.default_rng(7)
    height, width = CANVAS_H * factor, CANVAS_W * factor
    row = (rng.random(height, dtype=np.float32) - 0.5) * 0.45
    v = (rng.random((height, width), dtype=np.float32) - 0.5) * 0.8 + row[:, None]
    white = v > 0
    alpha = np.where(white, v * 0.055, -v * 0.22)
    py, px = np.mgrid[0:height, 0:width] / factor
    x, y, w, h = CONTROLS["envelope"]
    inside_border = (px >= 5) & (px < CANVAS_W - 5) & (py >= 5) & (py < CANVAS_H - 5)
    in_envelope = (px >= x) & (px < x + w) & (py >= y) & (py < y + h)
    alpha = alpha * (inside_border & ~in_envelope)
    rgb = np.where(white[..., None], 1.0, 0.0) * np.ones((height, width, 3), dtype=np.float32)
    return to_image(np.concatenate([rgb, alpha[..., None]], axis=-1), "RGBA")


def render_mockup(path, with_bounds):
    """Backplate and knob faces composed on the 1200 x 750 canvas, with the
    ticks and pointers the look and feel adds, for a visual check; optionally
    with the outlines of the other controls and captions."""
    factor = 2
    canvas = Image.open(IMAGES / "premium-chassis-backplate-v1.png").convert("RGBA")
    canvas = canvas.resize((CANVAS_W * factor, CANVAS_H * factor), Image.LANCZOS)
    faces = {
        "rate": Image.open(IMAGES / "approved-rate-material.png"),
        "build": Image.open(IMAGES / "approved-build-material.png"),
        "drive": Image.open(IMAGES / "approved-drive-material.png"),
        "output": Image.open(IMAGES / "approved-output-material.png"),
    }
    dial = Image.open(IMAGES / "premium-machined-dial-v1.png").crop((45, 22, 45 + 1160, 22 + 1160))
    canvas.alpha_composite(runtime_grain(factor))
    draw = ImageDraw.Draw(canvas, "RGBA")
    positions = {"rate": 0.574, "attack": 0.1, "release": 0.3, "length": 0.62, "depth": 1.0,
                 "build": 0.75, "drive": 0.35, "output": 0.5}
    for name, p in positions.items():
        g = knob_geometry(name)
        face = dial if g["kind"] == "machined" else faces[name]
        side = int(round(g["size"] * factor))
        face = face.resize((side, side), Image.LANCZOS)
        ox, oy = g["origin"]
        canvas.alpha_composite(face, (int(round(ox * factor)), int(round(oy * factor))))
        cx, cy = g["centre"]
        start, end = 1.25 * math.pi, 2.75 * math.pi

        def point(angle, radius):
            return ((cx + radius * math.sin(angle)) * factor, (cy - radius * math.cos(angle)) * factor)

        if g["has_ticks"]:
            b = g["tick_base"]
            for i in range(29):
                a = start + (end - start) * i / 28
                major = i % 7 == 0
                draw.line([point(a, b + 2.7), point(a, b + (8 if major else 5.3))],
                          fill=(0x9b, 0xad, 0xb7, int(255 * (0.72 if major else 0.46))),
                          width=max(1, int(round((0.9 if major else 0.65) * factor))))
        a = start + p * (end - start)
        r = g["face_radius"]
        w = 3.4 if name == "rate" else 2.2
        for colour, width in (((0x6a, 0xbb, 0xf2, 40), w + 3.8), ((0x8d, 0xd4, 0xff, 122), w + 1.2),
                              ((0xb6, 0xe6, 0xff, 255), w)):
            draw.line([point(a, r * 0.34), point(a, r * 0.8)], fill=colour, width=int(round(width * factor)))
    def box(rect, **kwargs):
        x, y, w, h = rect
        draw.rounded_rectangle([x * factor, y * factor, (x + w) * factor, (y + h) * factor],
                               radius=kwargs.pop("radius", 3) * factor, **kwargs)

    # Stand-ins for what the editor paints on top: wells, rockers, slider.
    box((419, 28, 313, 43), fill=(0x15, 0x1a, 0x1d, 255), outline=(0x66, 0x71, 0x78, 200), radius=6)
    for name in ("bypass", "sync", "hz", "timing", "pulse", "pan", "filter", "character", "link"):
        box(CONTROLS[name], fill=(0x17, 0x1c, 0x1f, 255), outline=(0xb4, 0xc5, 0xce, 64))
    for name in ("snap", "buildPower"):
        x, y, w, h = CONTROLS[name]
        box((x + (w - 44) / 2, y + (h - 22) / 2, 44, 22), fill=(0x15, 0x23, 0x2b, 255),
            outline=(0xa6, 0xdc, 0xf7, 180), radius=11)
    x, y, w, h = CONTROLS["stereoPhase"]
    box((x, y + h / 2 - 1.5, w, 3), fill=(0x46, 0x56, 0x5d, 255), radius=1.5)
    box((x + w * 0.3 - 5, y + h / 2 - 5, 10, 10), fill=(0xa6, 0xdc, 0xf7, 255), radius=5)
    ex, ey, _, _ = CONTROLS["envelope"]
    for i in range(3):
        yy = ey + 48 + int(i * 143 * 0.5)
        draw.line([((ex + 49) * factor, yy * factor), ((ex + 1075) * factor, yy * factor)],
                  fill=(0x3b, 0x46, 0x4b, 82), width=factor)
    for j in range(7):
        xx = ex + 49 + int(j * 1026 / 6)
        draw.line([(xx * factor, (ey + 30) * factor), (xx * factor, (ey + 203) * factor)],
                  fill=(0x3b, 0x46, 0x4b, 82), width=factor)
    if with_bounds:
        for rect in CONTROLS.values():
            box(rect, outline=(0xa6, 0xdc, 0xf7, 150), width=1, radius=0)
        for rect in CAPTIONS.values():
            box(rect, outline=(0xec, 0x62, 0x5c, 150), width=1, radius=0)
    canvas.resize((CANVAS_W, CANVAS_H), Image.LANCZOS).save(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="render in memory and compare with the files in resources/images")
    parser.add_argument("--mockup", type=Path, help="also write a canvas mock-up to this path")
    args = parser.parse_args()

    failures = 0
    for problem in check_geometry():
        print(problem)
        failures += 1
    for name, make in build_all().items():
        data = png_bytes(make())
        path = IMAGES / name
        if args.check:
            same = path.exists() and path.read_bytes() == data
            if not same:
                print(f"differs: {name}")
                failures += 1
        else:
            IMAGES.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        problems = verify_file(path) if path.exists() else ["missing"]
        for problem in problems:
            print(f"{name}: {problem}")
        failures += len(problems)
        digest = hashlib.sha256(data).hexdigest()[:16]
        print(f"{name:36s} {len(data):9d} bytes  {digest}")
    if args.mockup:
        bounds_path = args.mockup.with_name(args.mockup.stem + "-bounds" + args.mockup.suffix)
        render_mockup(args.mockup, with_bounds=False)
        render_mockup(bounds_path, with_bounds=True)
        print(f"mock-ups written to {args.mockup} and {bounds_path}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
