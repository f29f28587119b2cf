"""Play-screen effects and marks (sheet "item"): hand, move arrow, praise words, badges."""

import math

from artkit import (GOLD, INK, add_picture, circle, darker, defs, ellipse, fitted_width, group, lighter,
                    linear, path, polygon, radial, rect, title_text)
from icons import _arc_arrow, crown


def hand():
    """Pointing hand, 160 x 200. Drawn pointing up with the fingertip at the local origin, then
    tilted so that it points up-left with the fingertip at (8, 36): anchor (0.05, 0.82)."""
    glove, shade, cuff = "#ffffff", "#dfe4f0", "#4f7cf0"
    parts = [
        ("rect", -14, 0, 28, 96, 14),  # index finger
        ("rect", -18, 56, 96, 84, 26),  # palm with the curled fingers
        ("circle", 26, 62, 15),  # knuckles of the curled fingers
        ("circle", 48, 64, 15),
        ("circle", 68, 70, 14),
        ("ellipse", -10, 104, 22, 15),  # thumb
    ]

    def shapes(**style):
        out = []
        for p in parts:
            if p[0] == "rect":
                out.append(rect(p[1], p[2], p[3], p[4], p[5], **style))
            elif p[0] == "circle":
                out.append(circle(p[1], p[2], p[3], **style))
            else:
                out.append(ellipse(p[1], p[2], p[3], p[4], **style))
        return "".join(out)

    body = [shapes(fill=INK, stroke=INK, stroke_width=10, stroke_linejoin="round")]
    body.append(rect(-12, 136, 92, 28, 6, fill=INK, stroke=INK, stroke_width=10))
    body.append(shapes(fill=glove))
    body.append(rect(-12, 136, 92, 28, 6, fill=cuff))
    body.append(rect(-12, 136, 92, 8, 4, fill=lighter(cuff, 0.35)))
    # Shading and the lines between the curled fingers.
    body.append(rect(2, 10, 8, 70, 4, fill=shade))
    body.append(path("M14,76 q12,10 24,0 M36,78 q10,10 22,2 M56,82 q10,8 18,2", fill="none", stroke=darker(shade, 0.25),
                     stroke_width=3.5, stroke_linecap="round"))
    body.append(path("M-22,112 q14,8 30,-2", fill="none", stroke=darker(shade, 0.25), stroke_width=3.5,
                     stroke_linecap="round"))
    body.append(ellipse(-4, 8, 5, 3.5, fill="#ffffff"))
    return group("".join(body), transform="translate(8,36) rotate(-30)")


def move_arrow():
    """Right-pointing arrow, 64 x 40; white with a soft rim so it reads over any empty cell."""
    pts = [(6, 14), (36, 14), (36, 4), (60, 20), (36, 36), (36, 26), (6, 26)]
    return (polygon(pts, fill=INK, stroke=INK, stroke_width=6, stroke_linejoin="round", opacity=0.35)
            + polygon(pts, fill="#ffffff", opacity=0.92, stroke="#ffffff", stroke_width=2, stroke_linejoin="round"))


PRAISE = [
    ("good", "GOOD!", "#fff27a", "#ffb01f"),
    ("great", "GREAT!", "#c6ff7a", "#2fc24f"),
    ("excellent", "EXCELLENT!", "#8ff3ff", "#2f8ff0"),
    ("unbelievable", "UNBELIEVABLE!", "#ffb0f0", "#b04fe0"),
    ("amazing", "AMAZING!", "#fff06a", "#ff5a3a"),
]
PRAISE_SIZE = 104
PRAISE_HEIGHT = 160


def word_picture(group_name, name, word, size, height, top, bottom, max_width):
    width = min(max_width, fitted_width(word, size, size * 0.16))
    add_picture(group_name, name, width, height, lambda: title_text(word, size, width, height, top, bottom))


def badge_best_small():
    gid, gdef = linear([(0, lighter(INK, 0.2)), (1, INK)])
    return (defs(gdef) + rect(3, 3, 294, 84, 42, fill="url(#%s)" % gid, stroke=GOLD, stroke_width=5)
            + group(crown(64), transform="translate(14,12)"))


def glow():
    gid, gdef = radial([(0, "#ffffff", 0.95), (0.4, "#ffffff", 0.45), (1, "#ffffff", 0)])
    return defs(gdef) + circle(150, 150, 150, fill="url(#%s)" % gid)


def rotate_marker():
    """Two turning arrows around a tray slot; the timeline spins it."""
    gid, gdef = radial([(0.6, "#ffffff", 0), (0.85, "#ffe680", 0.35), (1, "#ffe680", 0)])
    out = [defs(gdef), circle(120, 120, 118, fill="url(#%s)" % gid)]
    for start in (200, 20):
        out.append(_arc_arrow(120, 120, 100, start, start + 130, 17, colour=INK, head=25))
        out.append(_arc_arrow(120, 120, 100, start, start + 130, 10, colour="#ffe36b", head=20))
    return "".join(out)


def _register():
    add_picture("item", "hand.png", 160, 200, hand)
    add_picture("item", "icon_s_arrow.png", 64, 40, move_arrow)
    for key, word, top, bottom in PRAISE:
        word_picture("item", "pan_soc_txt_%s.png" % key, word, PRAISE_SIZE, PRAISE_HEIGHT, top, bottom, 900)
    word_picture("item", "txt_combo.png", "COMBO", 80, 110, "#ffe27a", "#ff7a2a", 420)
    word_picture("item", "txt_new_best.png", "NEW BEST!", 100, 150, "#fff6a0", GOLD, 760)
    add_picture("item", "badge_best_s.png", 300, 90, badge_best_small)
    add_picture("item", "glow.png", 300, 300, glow)
    add_picture("item", "rotate_marker.png", 240, 240, rotate_marker)


_register()
