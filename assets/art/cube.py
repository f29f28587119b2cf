"""Cells, ghost, bursts and the sparkle star (sheet "cube").

A cell frame is 108 x 108; everything is drawn inside the 104 x 104 square centred in it, so a
neighbour drawn on top (cells sit on a 107 px pitch) never cuts into a bevel or a shadow.
"""

import math

from artkit import (CUBE_COLOURS, add_picture, circle, clip, darker, defs, group, lighter, linear, luma,
                    path, picture, polygon, radial, rect, star_points)

CELL = 108
INSET = 2  # art square: [2, 106]
RADIUS = 14
BEVEL = 13


def motif(kind, cx, cy, s, **style):
    """The per-colour mark, about 2 s across, centred on (cx, cy)."""
    if kind == 1:
        return circle(cx, cy, s * 0.92, **style)
    if kind == 2:
        h = s * 1.9
        return polygon([(cx, cy - h * 0.58), (cx + h * 0.56, cy + h * 0.42), (cx - h * 0.56, cy + h * 0.42)],
                       stroke_linejoin="round", **style)
    if kind == 3:
        return polygon(star_points(cx, cy + s * 0.08, s * 1.12, s * 0.5), stroke_linejoin="round", **style)
    if kind == 4:
        return polygon([(cx, cy - s * 1.1), (cx + s * 0.95, cy), (cx, cy + s * 1.1), (cx - s * 0.95, cy)],
                       stroke_linejoin="round", **style)
    if kind == 5:
        return rect(cx - s * 0.82, cy - s * 0.82, s * 1.64, s * 1.64, s * 0.22, **style)
    if kind == 6:
        a, b = s * 1.0, s * 0.36
        return path("M%.1f,%.1f h%.1f v%.1f h%.1f v%.1f h%.1f v%.1f h%.1f v%.1f h%.1f v%.1f h%.1fZ" % (
            cx - b, cy - a, 2 * b, a - b, a - b, 2 * b, b - a, a - b, -2 * b, b - a, b - a, -2 * b, a - b),
            stroke_linejoin="round", **style)
    return ""


def cell_body(colour, size=CELL, inset=INSET, radius=RADIUS, bevel=BEVEL):
    """Bevelled square: light top and left facets, dark right and bottom ones, glossy face."""
    x0, x1 = inset, size - inset
    i0, i1 = inset + bevel, size - inset - bevel
    outline = rect(x0, x0, x1 - x0, x1 - x0, radius)
    cid, cdef = clip(outline)
    face_id, face_def = linear([(0, lighter(colour, 0.16)), (1, darker(colour, 0.06))])
    out = [defs(cdef, face_def)]
    facets = [
        ([(x0, x0), (x1, x0), (i1, i0), (i0, i0)], lighter(colour, 0.45)),  # top
        ([(x0, x0), (i0, i0), (i0, i1), (x0, x1)], lighter(colour, 0.22)),  # left
        ([(x1, x0), (x1, x1), (i1, i1), (i1, i0)], darker(colour, 0.2)),  # right
        ([(x0, x1), (i0, i1), (i1, i1), (x1, x1)], darker(colour, 0.34)),  # bottom
    ]
    out.append('<g clip-path="url(#%s)">' % cid)
    out.extend(polygon(pts, fill=c) for pts, c in facets)
    out.append("</g>")
    out.append(rect(i0, i0, i1 - i0, i1 - i0, 6, fill="url(#%s)" % face_id))
    out.append(rect(x0 + 0.75, x0 + 0.75, x1 - x0 - 1.5, x1 - x0 - 1.5, radius - 0.75, fill="none",
                    stroke=darker(colour, 0.45), stroke_width=1.5, stroke_opacity=0.55))
    # Gloss in the top-left of the face.
    out.append(rect(i0 + 5, i0 + 5, 20, 7, 3.5, fill="#ffffff", opacity=0.55))
    out.append(rect(i0 + 5, i0 + 15, 7, 9, 3.5, fill="#ffffff", opacity=0.4))
    return "".join(out)


def motif_style(colour):
    # Light colours get a darker mark, dark ones a lighter mark: the mark always reads.
    if luma(colour) > 0.55:
        return dict(fill=darker(colour, 0.28), stroke=darker(colour, 0.4), stroke_width=2)
    return dict(fill=lighter(colour, 0.42), stroke=lighter(colour, 0.6), stroke_width=2)


def cell(kind, colour):
    mid = CELL / 2
    return cell_body(colour) + motif(kind, mid, mid + 1, 14, **motif_style(colour))


def highlight_cell(kind, colour):
    """A lifted, glowing version: lighter body and a bright inner rim."""
    bright = lighter(colour, 0.2)
    mid = CELL / 2
    glow_id, glow_def = radial([(0.55, "#ffffff", 0), (1, "#ffffff", 0.55)])
    out = [cell_body(bright), defs(glow_def)]
    out.append(rect(INSET + 13, INSET + 13, CELL - 2 * INSET - 26, CELL - 2 * INSET - 26, 6,
                    fill="url(#%s)" % glow_id))
    out.append(rect(INSET + 2.5, INSET + 2.5, CELL - 2 * INSET - 5, CELL - 2 * INSET - 5, RADIUS - 2.5, fill="none",
                    stroke="#ffffff", stroke_width=5))
    out.append(motif(kind, mid, mid + 1, 14, **motif_style(bright)))
    return "".join(out)


def preview_cell(kind, colour):
    """Where the piece will land; shown translucent, so: flat, light, with a white frame."""
    mid = CELL / 2
    face = lighter(colour, 0.18)
    out = [rect(INSET, INSET, CELL - 2 * INSET, CELL - 2 * INSET, RADIUS, fill=face)]
    out.append(rect(INSET + 3, INSET + 3, CELL - 2 * INSET - 6, CELL - 2 * INSET - 6, RADIUS - 3, fill="none",
                    stroke="#ffffff", stroke_width=6))
    out.append(motif(kind, mid, mid + 1, 14, **motif_style(face)))
    return "".join(out)


def ghost_cell():
    mid = CELL / 2
    grey = "#a9b1c4"
    return cell_body(grey) + circle(mid, mid + 1, 9, fill=lighter(grey, 0.35))


def burst(kind, colour):
    """Clear burst, 216 x 216 centred on the cell: a flash, a ring and flying shards of the colour."""
    c = 108
    glow_id, glow_def = radial([(0, "#ffffff", 0.95), (0.35, lighter(colour, 0.5), 0.7), (1, colour, 0)])
    out = [defs(glow_def)]
    out.append(circle(c, c, 100, fill="url(#%s)" % glow_id))
    out.append(circle(c, c, 74, fill="none", stroke=lighter(colour, 0.55), stroke_width=6, stroke_opacity=0.8))
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        r = 80 if i % 2 else 66
        sx, sy = c + r * math.cos(a), c + r * math.sin(a)
        s = 13 if i % 2 else 17
        out.append(group(rect(-s, -s, 2 * s, 2 * s, 4, fill=colour, stroke=lighter(colour, 0.5), stroke_width=2),
                         transform="translate(%.1f,%.1f) rotate(%d)" % (sx, sy, i * 37)))
    for i in range(8):
        a = math.radians(i * 45)
        out.append(polygon([(c + 30 * math.cos(a - 0.12), c + 30 * math.sin(a - 0.12)),
                            (c + 96 * math.cos(a), c + 96 * math.sin(a)),
                            (c + 30 * math.cos(a + 0.12), c + 30 * math.sin(a + 0.12))],
                           fill="#ffffff", opacity=0.75))
    out.append(motif(kind, c, c, 22, fill="#ffffff", opacity=0.9))
    return "".join(out)


def sparkle():
    c = 32
    glow_id, glow_def = radial([(0, "#ffffff", 0.9), (0.5, "#fff3b0", 0.35), (1, "#fff3b0", 0)])
    pts = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        r = 30 if i % 2 == 0 else 7
        if i % 4 == 2:
            r = 22
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    return defs(glow_def) + circle(c, c, 26, fill="url(#%s)" % glow_id) + polygon(pts, fill="#ffffff") + \
        circle(c, c, 5, fill="#fffbe0")


def _register():
    add_picture("cube", "cube_1_0.png", CELL, CELL, ghost_cell)
    for kind, colour in CUBE_COLOURS.items():
        add_picture("cube", "cube_1_%d.png" % kind, CELL, CELL, lambda k=kind, c=colour: cell(k, c))
        add_picture("cube", "cube_1_%d_l.png" % kind, CELL, CELL, lambda k=kind, c=colour: highlight_cell(k, c))
        add_picture("cube", "cube_1_%d_s.png" % kind, CELL, CELL, lambda k=kind, c=colour: preview_cell(k, c))
        add_picture("cube", "cube_dis_%d.png" % kind, 216, 216, lambda k=kind, c=colour: burst(k, c))
    add_picture("cube", "star.png", 64, 64, sparkle)


_register()
