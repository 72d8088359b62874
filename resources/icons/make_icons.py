#!/usr/bin/env python3
"""Draws the transport icon set into resources/icons/png/.

Every picture is drawn from its geometry: shapes in pixel coordinates (pixel (c, r) covers
[c, c+1) x [r, r+1)), each pixel shaded at 8 x 8 sample points and averaged, so slanted edges get
soft anti-aliased steps while edges on the pixel grid stay crisp.

Sets: "dark" is used on a dark host interface, "light" on a light one; each image has a normal and a
hover variant. The build embeds the PNG files written here (resources/icons/CMakeLists.txt); rerun
this script after changing a drawing:

    python3 resources/icons/make_icons.py [--preview DIR]

--preview also writes enlarged contact sheets of both sets over typical panel colours.
Needs nothing beyond the Python standard library.
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 8
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "png")

TYPES = ["firstFrame", "previousFrame", "play", "nextFrame", "lastFrame",
         "mute", "unmute", "stop", "zoomIn", "zoomOut", "videoSliderThumb"]
SETS = ["dark", "light"]
STATES = ["normal", "hover"]


# ---------------------------------------------------------------------------------------------
# Geometry

def rgb(value):
    return ((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Polygon:
    def __init__(self, points):
        self.points = points
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        x0, y0, x1, y1 = self.box
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside

    def edge_distance(self, x, y):
        best = 1e9
        pts = self.points
        for i in range(len(pts)):
            best = min(best, segment_distance(x, y, pts[i - 1], pts[i]))
        return best


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    px, py = ax + t * dx - x, ay + t * dy - y
    return math.sqrt(px * px + py * py)


def rect(x0, y0, x1, y1):
    return Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def triangle(a, b, c):
    return Polygon([a, b, c])


def in_rect(x, y, x0, y0, x1, y1):
    return x0 <= x < x1 and y0 <= y < y1


class Disc:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r * self.r


class Pixels:
    """Whole pixels given by (column, row): the thin sound waves, drawn as crisp one-pixel lines
    because at this size an anti-aliased arc smears into grey."""

    def __init__(self, cells):
        self.cells = set(cells)

    def contains(self, x, y):
        return (math.floor(x), math.floor(y)) in self.cells


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes

    def contains(self, x, y):
        return any(s.contains(x, y) for s in self.shapes)


# ---------------------------------------------------------------------------------------------
# Rendering: a shader maps a sample point to (r, g, b, a) or None; pixels average the samples.

def render(width, height, shader):
    pixels = []
    step = 1.0 / SAMPLES
    for row in range(height):
        line = []
        for col in range(width):
            pr = pg = pb = pa = 0.0
            for sy in range(SAMPLES):
                y = row + (sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = col + (sx + 0.5) * step
                    s = shader(x, y)
                    if s is not None and s[3] > 0:
                        pr += s[0] * s[3]
                        pg += s[1] * s[3]
                        pb += s[2] * s[3]
                        pa += s[3]
            n = SAMPLES * SAMPLES
            a = pa / n
            if a <= 0:
                line.append((0, 0, 0, 0))
            else:
                line.append((to_byte(pr / pa), to_byte(pg / pa), to_byte(pb / pa), to_byte(a)))
        pixels.append(line)
    return pixels


def to_byte(v):
    return max(0, min(255, int(round(v * 255.0))))


# ---------------------------------------------------------------------------------------------
# Transport glyphs (22 x 18): body on rows 4..12, loudspeakers on rows 3..14.

GLYPH_TOP, GLYPH_BOTTOM = 4, 12
MID = 8.5  # vertical centre of rows 4..12


def transport_shape(kind):
    if kind == "firstFrame":
        return Union(rect(6, 4, 8, 13), triangle((9, MID), (17, 4), (17, 13)))
    if kind == "previousFrame":
        return Union(triangle((5, MID), (13, 4), (13, 13)), rect(15, 4, 17, 13))
    if kind == "play":
        return triangle((6, 4), (6, 13), (16, MID))
    if kind == "nextFrame":
        return Union(rect(6, 4, 8, 13), triangle((10, 4), (10, 13), (18, MID)))
    if kind == "lastFrame":
        return Union(triangle((6, 4), (6, 13), (14, MID)), rect(15, 4, 17, 13))
    if kind == "stop":
        return rect(7, 4, 16, 13)
    raise ValueError(kind)


def speaker_body():
    box = rect(5, 7, 8, 11)
    cone = Polygon([(8, 7), (12, 3), (12, 15), (8, 11)])
    return Union(box, cone)


def sound_waves():
    inner = [(13, 6), (14, 7), (14, 8), (14, 9), (14, 10), (13, 11)]
    outer = [(15, 3), (16, 4), (16, 5), (17, 6), (17, 7), (17, 8), (17, 9), (17, 10), (17, 11),
             (16, 12), (16, 13), (15, 14)]
    return Pixels(inner + outer)


def loudspeaker():
    return Union(speaker_body(), sound_waves())


BADGE = Disc(13.0, 12.5, 3.25)          # columns 10..15, rows 9..15
BADGE_GAP = Disc(13.0, 12.5, 4.05)      # keeps the speaker off the badge's edge
BADGE_RIM = Disc(13.0, 12.5, 2.45)      # inside of the light set's dark rim


def badge_stroke(x, y):
    return segment_distance(x, y, (10.9, 14.6), (15.1, 10.4)) <= 0.6


class UnmuteShape:
    def __init__(self):
        self.speaker = loudspeaker()

    def contains(self, x, y):
        if BADGE.contains(x, y):
            return True
        return self.speaker.contains(x, y) and not BADGE_GAP.contains(x, y)


def row_t(y, top=GLYPH_TOP, bottom=GLYPH_BOTTOM):
    row = math.floor(y)
    return max(0.0, min(1.0, (row - top) / float(bottom - top)))


def transport_shader(kind, set_name, state):
    shape = UnmuteShape() if kind == "unmute" else (
        loudspeaker() if kind == "mute" else transport_shape(kind))

    white, black = (1.0, 1.0, 1.0), (0.0, 0.0, 0.0)
    amber_top, amber_bottom = rgb(0xffc21f), rgb(0xf6ae02)
    blue = rgb(0x0174a0)

    def body(y):
        t = row_t(y)
        if set_name == "dark":
            alpha = (0xb3 + (0x9b - 0xb3) * t) / 255.0
            colour = white if state == "normal" else mix(amber_top, amber_bottom, t)
            return colour + (alpha,)
        if state == "normal":
            return black + ((0x99 + (0xb1 - 0x99) * t) / 255.0,)
        return blue + (1.0,)

    def shade(x, y):
        if shape.contains(x, y):
            if kind == "unmute" and BADGE.contains(x, y):
                if badge_stroke(x, y):
                    return rgb(0x7a7a7a) + (1.0,)
                if set_name == "light" and not BADGE_RIM.contains(x, y):
                    return rgb(0x3a3a3a) + (1.0,)
                return white + (1.0,)
            return body(y)
        # The dark set lifts the glyph with a black line above its upper edges, the light set
        # with a white line below its lower edges: one pixel, outside the glyph, along the sound
        # waves as along the solid parts.
        if set_name == "dark" and shape.contains(x, y + 1.0):
            return black + (0xcc / 255.0,)
        if set_name == "light" and shape.contains(x, y - 1.0):
            return white + (0xb3 / 255.0,)
        return None

    return shade


# ---------------------------------------------------------------------------------------------
# Zoom pictures (19 x 12): two peaks on a base line, the taller one in front.

class Peak:
    def __init__(self, left, apex, right):
        self.poly = triangle(left, apex, right)
        self.left, self.apex, self.right = left, apex, right

    def contains(self, x, y):
        return self.poly.contains(x, y)

    def on_slope(self, x, y):
        return min(segment_distance(x, y, self.left, self.apex),
                   segment_distance(x, y, self.apex, self.right)) < 1.0


def zoom_shader(small, set_name, state):
    base_y = 10
    if small:
        x0, x1 = 5, 14
        back = Peak((5, base_y), (7.5, 7.0), (10.5, base_y))
        front = Peak((8, base_y), (11, 6.0), (14, base_y))
    else:
        x0, x1 = 1, 18
        back = Peak((1, base_y), (6.5, 5.0), (12, base_y))
        front = Peak((6, base_y), (12.5, 2.0), (18, base_y))

    if set_name == "dark":
        alpha = 0.65
        fill = rgb(0xc5c5c5) if state == "normal" else rgb(0xc39213)
        outline = (0.0, 0.0, 0.0)
        base = (1.0, 1.0, 1.0) if state == "normal" else rgb(0xf6af03)
        under = None
    else:
        alpha = 0.75 if state == "normal" else 0.85
        fill = rgb(0x5a5a5a) if state == "normal" else rgb(0x4398b9)
        outline = (0.0, 0.0, 0.0) if state == "normal" else rgb(0x0174a0)
        base = outline
        under = (1.0, 1.0, 1.0)

    def shade(x, y):
        if in_rect(x, y, x0, base_y, x1, base_y + 1):
            return base + (alpha,)
        if under is not None and in_rect(x, y, x0, base_y + 1, x1, base_y + 2):
            return under + (0xb3 / 255.0,)
        for peak in (front, back):
            if peak.contains(x, y):
                return (outline if peak.on_slope(x, y) else fill) + (alpha,)
        return None

    return shade


# ---------------------------------------------------------------------------------------------
# Video slider thumb (13 x 15): a shield with a transparent slit on the centre column.

def thumb_outline():
    r = 2.5
    pts = []
    for i in range(9):                       # top-left rounded corner
        a = math.pi + (math.pi / 2) * i / 8
        pts.append((r + r * math.cos(a), r + r * math.sin(a)))
    for i in range(9):                       # top-right rounded corner
        a = 1.5 * math.pi + (math.pi / 2) * i / 8
        pts.append((13 - r + r * math.cos(a), r + r * math.sin(a)))
    pts += [(13, 9), (6.5, 15), (0, 9)]
    return Polygon(pts)


THUMB = thumb_outline()

THUMB_COLOURS = {
    ("dark", "normal"): (0xefb805, 0xd09e03),
    ("dark", "hover"): (0xf5d15c, 0xe2c15b),
    ("light", "normal"): (0x0097ec, 0x008ad8),
    ("light", "hover"): (0x59bbf3, 0x59b3e7),
}


def thumb_shader(set_name, state):
    top, bottom = (rgb(c) for c in THUMB_COLOURS[(set_name, state)])
    dark = rgb(0x211a02 if set_name == "dark" else 0x02273c)

    def shade(x, y):
        if not THUMB.contains(x, y):
            return None
        col, row = math.floor(x), math.floor(y)
        if col == 6 and row >= 8:
            return None                       # the slit that marks the slider position
        if THUMB.edge_distance(x, y) < 1.0:
            return dark + (0.78,)
        fill = mix(top, bottom, row_t(y, 1, 8))
        if col in (4, 6, 8) and 3 <= row <= 5:
            return mix(fill, dark, 0.45) + (1.0,)
        if 5 <= col <= 7 and row == 7:
            return dark + (0.5,)              # semi-transparent: the panel shows through
        return fill + (1.0,)

    return shade


# ---------------------------------------------------------------------------------------------

SIZES = {"zoomIn": (19, 12), "zoomOut": (19, 12), "videoSliderThumb": (13, 15)}


def draw(kind, set_name, state):
    width, height = SIZES.get(kind, (22, 18))
    if kind in ("zoomIn", "zoomOut"):
        shader = zoom_shader(kind == "zoomOut", set_name, state)
    elif kind == "videoSliderThumb":
        shader = thumb_shader(set_name, state)
    else:
        shader = transport_shader(kind, set_name, state)
    return render(width, height, shader)


def png_bytes(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for line in pixels:
        raw.append(0)
        for p in line:
            raw.extend(p)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def file_name(kind, set_name, state):
    return "%s_%s_%s.png" % (kind, set_name, state)


def contact_sheet(images, set_name, scale=10):
    """Both states of every type, enlarged, over the panel colour and a hover-button colour."""
    background = rgb(0x3f3f3f if set_name == "dark" else 0xd4d4d4)
    cell_w, cell_h = 24 * scale, 20 * scale
    width, height = cell_w * 2 + 4, cell_h * len(TYPES)
    sheet = [[tuple(to_byte(c) for c in background) + (255,)] * width for _ in range(height)]
    for t, kind in enumerate(TYPES):
        for s, state in enumerate(STATES):
            pixels = images[(kind, set_name, state)]
            for row in range(len(pixels) * scale):
                for col in range(len(pixels[0]) * scale):
                    r, g, b, a = pixels[row // scale][col // scale]
                    a /= 255.0
                    oy, ox = t * cell_h + scale + row, s * (cell_w + 4) + scale + col
                    under = sheet[oy][ox]
                    sheet[oy][ox] = (int(r * a + under[0] * (1 - a)), int(g * a + under[1] * (1 - a)),
                                     int(b * a + under[2] * (1 - a)), 255)
    return sheet


def main(argv):
    preview = None
    if len(argv) >= 2 and argv[0] == "--preview":
        preview = argv[1]
    os.makedirs(OUT_DIR, exist_ok=True)
    images = {}
    for kind in TYPES:
        for set_name in SETS:
            for state in STATES:
                pixels = draw(kind, set_name, state)
                images[(kind, set_name, state)] = pixels
                with open(os.path.join(OUT_DIR, file_name(kind, set_name, state)), "wb") as f:
                    f.write(png_bytes(pixels))
    if preview:
        os.makedirs(preview, exist_ok=True)
        for set_name in SETS:
            with open(os.path.join(preview, "icons_%s.png" % set_name), "wb") as f:
                f.write(png_bytes(contact_sheet(images, set_name)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
