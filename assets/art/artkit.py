"""Shared kit for the picture modules: registry, SVG documents, colours, text as outlines, styles.

Sections: [registry] [colours] [svg] [font] [styles]

Text is converted to outline paths from the TrueType file itself, so a picture renders the same on
every machine whatever fontconfig resolves, and its width is known before the SVG is written.
"""

import math
import os
import struct

# ---------------------------------------------------------------------------------- [registry]

PICTURES = []  # (group, name, width, height, draw function)


def picture(group, name, width, height):
    """Registers a picture. `draw` returns the SVG body for a width x height canvas."""

    def register(draw):
        PICTURES.append((group, name, width, height, draw))
        return draw

    return register


def add_picture(group, name, width, height, draw):
    PICTURES.append((group, name, width, height, draw))


# ----------------------------------------------------------------------------------- [colours]


def hex_rgb(colour):
    colour = colour.lstrip("#")
    return tuple(int(colour[i : i + 2], 16) for i in (0, 2, 4))


def rgb_hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c))) for c in rgb)


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1)."""
    ra, rb = hex_rgb(a), hex_rgb(b)
    return rgb_hex([x + (y - x) * t for x, y in zip(ra, rb)])


def lighter(colour, t):
    return mix(colour, "#ffffff", t)


def darker(colour, t):
    return mix(colour, "#000000", t)


def luma(colour):
    r, g, b = hex_rgb(colour)
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255


# --------------------------------------------------------------------------------------- [svg]

_ids = [0]


def uid(prefix):
    """Ids for gradients and clips; unique within one document (documents are built one by one)."""
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def reset_ids():
    _ids[0] = 0


def document(width, height, body):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
        % (width, height, width, height, body)
    )


def f(v):
    """Short number text."""
    if isinstance(v, int):
        return str(v)
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return s if s not in ("-0", "") else "0"


def attrs(**kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        key = key.rstrip("_").replace("_", "-")
        out.append('%s="%s"' % (key, f(value) if isinstance(value, (int, float)) else value))
    return " ".join(out)


def rect(x, y, w, h, r=0, **kw):
    return "<rect %s/>" % attrs(x=x, y=y, width=w, height=h, rx=r or None, ry=r or None, **kw)


def circle(cx, cy, r, **kw):
    return "<circle %s/>" % attrs(cx=cx, cy=cy, r=r, **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return "<ellipse %s/>" % attrs(cx=cx, cy=cy, rx=rx, ry=ry, **kw)


def path(d, **kw):
    return "<path %s/>" % attrs(d=d, **kw)


def polygon(points, **kw):
    return "<polygon %s/>" % attrs(points=" ".join("%s,%s" % (f(x), f(y)) for x, y in points), **kw)


def line(x1, y1, x2, y2, **kw):
    return "<line %s/>" % attrs(x1=x1, y1=y1, x2=x2, y2=y2, **kw)


def group(body, transform=None, **kw):
    return "<g %s>%s</g>" % (attrs(transform=transform, **kw), body)


def linear(stops, x1=0, y1=0, x2=0, y2=1, units=None):
    """Returns (id, defs) of a linear gradient; stops are (offset, colour[, opacity])."""
    gid = uid("lg")
    s = "".join(
        '<stop offset="%s" stop-color="%s"%s/>'
        % (f(st[0]), st[1], ' stop-opacity="%s"' % f(st[2]) if len(st) > 2 else "")
        for st in stops
    )
    u = ' gradientUnits="%s"' % units if units else ""
    return gid, '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
        gid, f(x1), f(y1), f(x2), f(y2), u, s)


def radial(stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    gid = uid("rg")
    s = "".join(
        '<stop offset="%s" stop-color="%s"%s/>'
        % (f(st[0]), st[1], ' stop-opacity="%s"' % f(st[2]) if len(st) > 2 else "")
        for st in stops
    )
    u = ' gradientUnits="%s"' % units if units else ""
    fxy = ""
    if fx is not None:
        fxy = ' fx="%s" fy="%s"' % (f(fx), f(fy))
    return gid, '<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>' % (
        gid, f(cx), f(cy), f(r), fxy, u, s)


def defs(*items):
    return "<defs>%s</defs>" % "".join(items)


def clip(shape):
    cid = uid("cp")
    return cid, '<clipPath id="%s">%s</clipPath>' % (cid, shape)


def blur(std):
    fid = uid("fb")
    return fid, '<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%"><feGaussianBlur stdDeviation="%s"/></filter>' % (fid, f(std))


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rotation + i * 180 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def round_rect_path(x, y, w, h, r, corners=(True, True, True, True)):
    """Path of a rectangle with some corners rounded: top-left, top-right, bottom-right, bottom-left."""
    tl, tr, br, bl = (r if c else 0 for c in corners)
    return (
        "M%s,%s H%s %s V%s %s H%s %s V%s %sZ"
        % (
            f(x + tl), f(y), f(x + w - tr),
            "A%s,%s 0 0 1 %s,%s" % (f(tr), f(tr), f(x + w), f(y + tr)) if tr else "",
            f(y + h - br),
            "A%s,%s 0 0 1 %s,%s" % (f(br), f(br), f(x + w - br), f(y + h)) if br else "",
            f(x + bl),
            "A%s,%s 0 0 1 %s,%s" % (f(bl), f(bl), f(x), f(y + h - bl)) if bl else "",
            f(y + tl),
            "A%s,%s 0 0 1 %s,%s" % (f(tl), f(tl), f(x + tl), f(y)) if tl else "",
        )
    )


# -------------------------------------------------------------------------------------- [font]


class Font:
    """Just enough of a TrueType reader for outlines, advances and pair kerning of plain text."""

    def __init__(self, file_name):
        with open(file_name, "rb") as fh:
            self.data = data = fh.read()
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i : 28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack(">H", data[head + 18 : head + 20])[0]
        self.long_loca = struct.unpack(">h", data[head + 50 : head + 52])[0] == 1
        hhea = self.tables["hhea"][0]
        self.ascent, self.descent = struct.unpack(">hh", data[hhea + 4 : hhea + 8])
        self.metric_count = struct.unpack(">H", data[hhea + 34 : hhea + 36])[0]
        self.cmap = self._read_cmap()
        self.kerning = self._read_kern()
        self._outlines = {}

    def _u16(self, at):
        return struct.unpack(">H", self.data[at : at + 2])[0]

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        chosen = None
        for i in range(self._u16(base + 2)):
            platform, encoding, offset = struct.unpack(">HHI", self.data[base + 4 + 8 * i : base + 12 + 8 * i])
            if self._u16(base + offset) == 4 and (platform, encoding) in ((3, 1), (0, 3), (0, 1)):
                chosen = base + offset
                break
        mapping = {}
        seg2 = self._u16(chosen + 6)
        ends = chosen + 14
        starts = ends + seg2 + 2
        deltas = starts + seg2
        ranges = deltas + seg2
        for s in range(seg2 // 2):
            end = self._u16(ends + 2 * s)
            start = self._u16(starts + 2 * s)
            delta = struct.unpack(">h", self.data[deltas + 2 * s : deltas + 2 * s + 2])[0]
            range_offset = self._u16(ranges + 2 * s)
            for code in range(start, min(end, 0x24FF) + 1):
                if range_offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    at = ranges + 2 * s + range_offset + 2 * (code - start)
                    glyph = self._u16(at)
                    if glyph:
                        glyph = (glyph + delta) & 0xFFFF
                if glyph:
                    mapping[code] = glyph
        return mapping

    def _read_kern(self):
        pairs = {}
        if "kern" not in self.tables:
            return pairs
        base = self.tables["kern"][0]
        at = base + 4
        for _ in range(self._u16(base + 2)):
            length, coverage = self._u16(at + 2), self._u16(at + 4)
            if coverage >> 8 == 0 and coverage & 1:
                n = self._u16(at + 6)
                for i in range(n):
                    left, right, value = struct.unpack(">HHh", self.data[at + 14 + 6 * i : at + 20 + 6 * i])
                    pairs[(left, right)] = value
            at += length
        return pairs

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        index = min(glyph, self.metric_count - 1)
        return self._u16(hmtx + 4 * index)

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            a, b = struct.unpack(">II", self.data[loca + 4 * glyph : loca + 4 * glyph + 8])
        else:
            a, b = (2 * v for v in struct.unpack(">HH", self.data[loca + 2 * glyph : loca + 2 * glyph + 4]))
        return self.tables["glyf"][0] + a, b - a

    def outline(self, glyph):
        """Contours of a glyph as lists of (x, y, on_curve) in font units."""
        if glyph not in self._outlines:
            self._outlines[glyph] = self._read_outline(glyph)
        return self._outlines[glyph]

    def _read_outline(self, glyph):
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        contours_count = struct.unpack(">h", self.data[at : at + 2])[0]
        if contours_count < 0:
            return self._read_composite(at + 10)
        ends = struct.unpack(">%dH" % contours_count, self.data[at + 10 : at + 10 + 2 * contours_count])
        points = ends[-1] + 1 if ends else 0
        p = at + 10 + 2 * contours_count
        p += 2 + self._u16(p)  # skip the hinting instructions
        flags = []
        while len(flags) < points:
            flag = self.data[p]
            p += 1
            flags.append(flag)
            if flag & 8:
                repeat = self.data[p]
                p += 1
                flags.extend([flag] * repeat)
        coords = []
        for short_bit, same_bit in ((2, 16), (4, 32)):
            value, values = 0, []
            for flag in flags:
                if flag & short_bit:
                    d = self.data[p]
                    p += 1
                    value += d if flag & same_bit else -d
                elif not flag & same_bit:
                    value += struct.unpack(">h", self.data[p : p + 2])[0]
                    p += 2
                values.append(value)
            coords.append(values)
        contours, start = [], 0
        for end in ends:
            contours.append([(coords[0][i], coords[1][i], flags[i] & 1) for i in range(start, end + 1)])
            start = end + 1
        return contours

    def _read_composite(self, p):
        contours = []
        while True:
            flags, glyph = struct.unpack(">HH", self.data[p : p + 4])
            p += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", self.data[p : p + 4])
                p += 4
            else:
                dx, dy = struct.unpack(">bb", self.data[p : p + 2])
                p += 2
            sx = sy = 1.0
            if flags & 8:
                sx = sy = struct.unpack(">h", self.data[p : p + 2])[0] / 16384
                p += 2
            elif flags & 0x40:
                sx, sy = (v / 16384 for v in struct.unpack(">hh", self.data[p : p + 4]))
                p += 4
            elif flags & 0x80:
                sx, _, _, sy = (v / 16384 for v in struct.unpack(">hhhh", self.data[p : p + 8]))
                p += 8
            for contour in self.outline(glyph):
                contours.append([(x * sx + dx, y * sy + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return contours

    def glyphs(self, text):
        return [self.cmap.get(ord(ch), 0) for ch in text]

    def width(self, text, size, spacing=0.0):
        """Advance width of the text at font size `size` in pixels."""
        glyphs = self.glyphs(text)
        units = sum(self.advance(g) for g in glyphs)
        units += sum(self.kerning.get(pair, 0) for pair in zip(glyphs, glyphs[1:]))
        return units * size / self.units_per_em + spacing * max(0, len(glyphs) - 1)

    def path(self, text, size, x, y, spacing=0.0):
        """SVG path data of the text with its baseline starting at (x, y), y down."""
        scale = size / self.units_per_em
        glyphs = self.glyphs(text)
        out, pen = [], x
        for i, glyph in enumerate(glyphs):
            for contour in self.outline(glyph):
                out.append(_contour_path(contour, pen, y, scale))
            pen += self.advance(glyph) * scale + spacing
            if i + 1 < len(glyphs):
                pen += self.kerning.get((glyph, glyphs[i + 1]), 0) * scale
        return "".join(out)


def _contour_path(contour, ox, oy, scale):
    pts = [(ox + px * scale, oy - py * scale, on) for px, py, on in contour]
    if not pts:
        return ""
    # Start on an on-curve point; two off-curve points in a row imply one on-curve between them.
    start = next((i for i, p in enumerate(pts) if p[2]), None)
    if start is None:
        a, b = pts[0], pts[1]
        pts.insert(0, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 1))
        start = 0
    pts = pts[start:] + pts[:start]
    d = ["M%s,%s" % (f(pts[0][0]), f(pts[0][1]))]
    control = None
    for px, py, on in pts[1:] + [pts[0]]:
        if on:
            if control:
                d.append("Q%s,%s %s,%s" % (f(control[0]), f(control[1]), f(px), f(py)))
                control = None
            else:
                d.append("L%s,%s" % (f(px), f(py)))
        else:
            if control:
                mx, my = (control[0] + px) / 2, (control[1] + py) / 2
                d.append("Q%s,%s %s,%s" % (f(control[0]), f(control[1]), f(mx), f(my)))
            control = (px, py)
    d.append("Z")
    return "".join(d)


FONT_DIR = os.environ.get("BG_FONT_DIR", "/usr/share/fonts/truetype/dejavu")
_fonts = {}


def font(bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    if name not in _fonts:
        _fonts[name] = Font(os.path.join(FONT_DIR, name))
    return _fonts[name]


def text(content, cx, baseline, size, fill="#ffffff", outline=None, outline_width=0, bold=True,
         spacing=0.0, max_width=None, shadow=None, anchor="middle"):
    """Text as outline paths centred on cx (anchor "middle") or starting at cx ("start").

    The outline is a stroke drawn under the fill, so it grows outwards only. `shadow` is
    (dx, dy, colour, opacity) drawn first. Returns the SVG snippet.
    """
    fnt = font(bold)
    width = fnt.width(content, size, spacing)
    if max_width and width > max_width:
        size *= max_width / width
        spacing *= max_width / width
        width = max_width
    x = cx - width / 2 if anchor == "middle" else cx
    d = fnt.path(content, size, x, baseline, spacing)
    parts = []
    if shadow:
        dx, dy, colour, opacity = shadow
        sw = outline_width * 2 if outline else 0
        parts.append(path(d, fill=colour, stroke=colour if sw else None, stroke_width=sw or None,
                          stroke_linejoin="round", opacity=opacity, transform="translate(%s,%s)" % (f(dx), f(dy))))
    if outline:
        parts.append(path(d, fill=outline, stroke=outline, stroke_width=outline_width * 2, stroke_linejoin="round"))
    parts.append(path(d, fill=fill))
    return "".join(parts)


def text_width(content, size, bold=True, spacing=0.0):
    return font(bold).width(content, size, spacing)


def cap_height(size, bold=True):
    """Height of a capital letter above the baseline (DejaVu: 0.729 em)."""
    return 0.729 * size


# ------------------------------------------------------------------------------------ [styles]

# The six cell colours, in type order. Lightness falls from type to type as well as hue, so the
# cells still differ in grey-scale and under red-green or blue-yellow colour blindness; the motif
# tells them apart where lightness alone would not.
CUBE_COLOURS = {
    1: "#f0403a",  # red, circle (luma 0.46)
    2: "#ff7f1a",  # orange, triangle (0.60)
    3: "#ffdf3d",  # yellow, star (0.84)
    4: "#86e04a",  # green, diamond (0.71)
    5: "#2a62d8",  # blue, square (0.37)
    6: "#6a2cc4",  # purple, plus (0.28)
}

BLUE = "#3d8df5"
GREEN = "#3cc451"
ORANGE = "#ff9624"
RED = "#f04848"
GRAY = "#9aa3b5"
PURPLE = "#7b4fe0"
GOLD = "#ffc928"
INK = "#2a2466"  # dark outline colour of titles and words
CREAM = "#fff8ea"


def bevel_box(x, y, w, h, r, colour, lip=10, gloss=True):
    """A candy button body: face gradient, a darker lip along the bottom, all inside the box."""
    g1, d1 = linear([(0, lighter(colour, 0.28)), (1, colour)])
    g2, d2 = linear([(0, darker(colour, 0.12)), (1, darker(colour, 0.32))])
    body = [defs(d1, d2)]
    body.append(rect(x, y, w, h, r, fill="url(#%s)" % g2))
    body.append(rect(x, y, w, h - lip, r, fill="url(#%s)" % g1))
    body.append(rect(x + 0.5, y + 0.5, w - 1, h - lip - 1, r, fill="none", stroke=lighter(colour, 0.5),
                     stroke_width=3, stroke_opacity=0.6))
    if gloss:
        body.append(rect(x + r * 0.6, y + 6, w - 1.2 * r, (h - lip) * 0.36, min(r, (h - lip) * 0.18),
                         fill="#ffffff", opacity=0.22))
    return "".join(body)


def round_button(size, colour, icon_svg=None, lip=9):
    """A round candy button of diameter `size` with an optional 80 x 80 icon centred on the face."""
    r = size / 2
    g1, d1 = linear([(0, lighter(colour, 0.3)), (1, colour)])
    body = [defs(d1)]
    body.append(circle(r, r, r - 1, fill=darker(colour, 0.3)))
    body.append(circle(r, r - lip / 2, r - 1 - lip / 2, fill="url(#%s)" % g1))
    body.append(circle(r, r - lip / 2, r - 3 - lip / 2, fill="none", stroke=lighter(colour, 0.55),
                       stroke_width=3, stroke_opacity=0.6))
    body.append(ellipse(r, r * 0.5, r * 0.55, r * 0.24, fill="#ffffff", opacity=0.2))
    if icon_svg:
        s = (size * 0.62) / 80
        body.append(group(icon_svg, transform="translate(%s,%s) scale(%s)" % (
            f(r - 40 * s), f(r - lip / 2 - 40 * s), f(s))))
    return "".join(body)


def label_button(w, h, colour, label, icon_svg=None, size=None, r=None):
    """A wide candy button with a white word, optionally with an icon before it."""
    r = r if r is not None else min(h / 2 - 4, 40)
    lip = 12
    out = [bevel_box(2, 2, w - 4, h - 4, r, colour, lip=lip)]
    size = size or (h - lip) * 0.42
    face_mid = 2 + (h - 4 - lip) / 2
    baseline = face_mid + cap_height(size) / 2
    icon_w = 0
    if icon_svg:
        icon_w = size * 1.3
    tw = min(text_width(label, size), w - 70 - icon_w)
    start = w / 2 - (tw + icon_w) / 2
    if icon_svg:
        s = icon_w / 80
        out.append(group(icon_svg, transform="translate(%s,%s) scale(%s)" % (
            f(start - 6), f(face_mid - icon_w / 2), f(s))))
    out.append(text(label, start + icon_w + tw / 2, baseline, size, fill="#ffffff",
                    outline=darker(colour, 0.35), outline_width=4, max_width=tw))
    return "".join(out)


def title_text(content, size, width, height, fill_top=None, fill_bottom=None, outline=INK, outline_width=None):
    """A word picture: gradient fill, thick outline and a soft drop, centred in the canvas."""
    fill_top = fill_top or "#ffffff"
    fill_bottom = fill_bottom or "#ffffff"
    ow = outline_width if outline_width is not None else max(4, size * 0.09)
    gid, gdef = linear([(0, fill_top), (1, fill_bottom)], x1=0, y1=(height - cap_height(size)) / 2,
                       x2=0, y2=(height + cap_height(size)) / 2, units="userSpaceOnUse")
    baseline = height / 2 + cap_height(size) / 2 - ow * 0.3
    return defs(gdef) + text(content, width / 2, baseline, size, fill="url(#%s)" % gid, outline=outline,
                             outline_width=ow, shadow=(0, ow * 0.8, INK, 0.35),
                             max_width=width - 2 * ow - 8)


def fitted_width(content, size, margin, bold=True):
    return int(math.ceil(text_width(content, size, bold) + 2 * margin))
