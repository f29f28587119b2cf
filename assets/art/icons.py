"""White 80 x 80 icons (sheet "item"), also drawn into the round buttons of other sheets."""

import math

from artkit import (GOLD, add_picture, circle, darker, defs, group, lighter, linear, path, polygon, rect,
                    star_points)

W = "#ffffff"


def _arc_arrow(cx, cy, r, start, end, width, colour=W, head=16):
    """A circular arrow from angle `start` to `end` (degrees, clockwise from east) with a head."""
    a0, a1 = math.radians(start), math.radians(end)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    large = 1 if (end - start) % 360 > 180 else 0
    out = path("M%.2f,%.2f A%.2f,%.2f 0 %d 1 %.2f,%.2f" % (x0, y0, r, r, large, x1, y1), fill="none",
               stroke=colour, stroke_width=width, stroke_linecap="round")
    # Head: a triangle pointing along the tangent at the end.
    tx, ty = -math.sin(a1), math.cos(a1)
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (x1 + tx * head * 0.9, y1 + ty * head * 0.9)
    out += polygon([tip, (x1 + nx * head * 0.75, y1 + ny * head * 0.75), (x1 - nx * head * 0.75, y1 - ny * head * 0.75)],
                   fill=colour, stroke=colour, stroke_width=3, stroke_linejoin="round")
    return out


def home():
    return (polygon([(40, 10), (72, 38), (64, 38), (64, 70), (16, 70), (16, 38), (8, 38)], fill=W,
                    stroke=W, stroke_width=4, stroke_linejoin="round")
            + rect(33, 48, 14, 22, 3, fill="#000000", opacity=0.25))


def restart():
    return _arc_arrow(40, 42, 24, -60, 230, 10, head=15)


def rotate():
    """A small L piece under a clockwise arrow: turn the piece."""
    piece = rect(25, 40, 14, 14, 3, fill=W) + rect(25, 56, 14, 14, 3, fill=W) + rect(41, 56, 14, 14, 3, fill=W)
    return _arc_arrow(40, 44, 30, 195, 345, 8, head=14) + piece


def rank():
    return (rect(8, 40, 20, 30, 3, fill=W) + rect(30, 24, 20, 46, 3, fill=W) + rect(52, 48, 20, 22, 3, fill=W)
            + polygon(star_points(40, 12, 9, 4), fill=W))


def share():
    return (path("M58,18 L24,40 L58,62", fill="none", stroke=W, stroke_width=7, stroke_linejoin="round")
            + circle(58, 18, 11, fill=W) + circle(22, 40, 11, fill=W) + circle(58, 62, 11, fill=W))


def rate():
    return polygon(star_points(40, 43, 34, 15), fill=W, stroke=W, stroke_width=4, stroke_linejoin="round")


def close():
    return (path("M18,18 L62,62 M62,18 L18,62", fill="none", stroke=W, stroke_width=14, stroke_linecap="round"))


def pause():
    return rect(18, 12, 15, 56, 5, fill=W) + rect(47, 12, 15, 56, 5, fill=W)


def ad():
    """A video camera: the "watch an ad" mark."""
    return (rect(6, 22, 48, 36, 8, fill=W)
            + polygon([(56, 36), (74, 24), (74, 56), (56, 44)], fill=W, stroke=W, stroke_width=3, stroke_linejoin="round")
            + polygon([(24, 31), (38, 40), (24, 49)], fill="#000000", opacity=0.3))


def speaker():
    return polygon([(8, 30), (22, 30), (40, 14), (40, 66), (22, 50), (8, 50)], fill=W, stroke=W, stroke_width=4,
                   stroke_linejoin="round")


def voice():
    waves = "".join(
        path("M%.1f,%.1f A%d,%d 0 0 1 %.1f,%.1f" % (
            44 + r * math.cos(math.radians(-45)), 40 + r * math.sin(math.radians(-45)), r, r,
            44 + r * math.cos(math.radians(45)), 40 + r * math.sin(math.radians(45))),
             fill="none", stroke=W, stroke_width=6, stroke_linecap="round")
        for r in (12, 25))
    return speaker() + waves


def voice_off():
    return speaker() + path("M50,28 L72,52 M72,28 L50,52", fill="none", stroke=W, stroke_width=7,
                            stroke_linecap="round")


def phone():
    return rect(26, 8, 28, 64, 6, fill=W) + rect(31, 15, 18, 44, 2, fill="#000000", opacity=0.25)


def shake():
    waves = path("M16,24 l-6,8 l6,8 l-6,8 l6,8 M64,24 l6,8 l-6,8 l6,8 l-6,8", fill="none", stroke=W,
                 stroke_width=5, stroke_linecap="round", stroke_linejoin="round")
    return phone() + waves


def shake_off():
    return phone() + path("M10,70 L70,10", fill="none", stroke="#000000", stroke_opacity=0.35, stroke_width=14,
                          stroke_linecap="round") + \
        path("M10,70 L70,10", fill="none", stroke=W, stroke_width=7, stroke_linecap="round")


def crown(size=80):
    gid, gdef = linear([(0, lighter(GOLD, 0.35)), (1, darker(GOLD, 0.1))])
    s = size / 80
    body = (polygon([(8, 26), (26, 42), (40, 16), (54, 42), (72, 26), (66, 62), (14, 62)],
                    fill="url(#%s)" % gid, stroke=darker(GOLD, 0.4), stroke_width=4, stroke_linejoin="round")
            + rect(14, 60, 52, 10, 3, fill=darker(GOLD, 0.15), stroke=darker(GOLD, 0.4), stroke_width=3)
            + circle(8, 24, 5, fill=GOLD, stroke=darker(GOLD, 0.4), stroke_width=2.5)
            + circle(40, 13, 5, fill=GOLD, stroke=darker(GOLD, 0.4), stroke_width=2.5)
            + circle(72, 24, 5, fill=GOLD, stroke=darker(GOLD, 0.4), stroke_width=2.5))
    return defs(gdef) + group(body, transform="scale(%.4f)" % s)


ICONS = {
    "home": home, "restart": restart, "rank": rank, "share": share, "rate": rate, "close": close,
    "pause": pause, "ad": ad, "rotate": rotate, "voice": voice, "voice_n": voice_off, "shake": shake,
    "shake_n": shake_off,
}


def shadowed(icon):
    """An icon with a soft dark copy under it, so it reads on light and on coloured faces."""
    body = ICONS[icon]()
    dark = body.replace('fill="#ffffff"', 'fill="#1a1850"').replace('stroke="#ffffff"', 'stroke="#1a1850"')
    return group(dark, transform="translate(0,3)", opacity=0.3) + body


def _register():
    for name in ("voice", "voice_n", "shake", "shake_n", "home", "restart", "rank", "share", "rate", "close",
                 "pause", "ad", "rotate"):
        add_picture("item", "icon_s_%s.png" % name, 80, 80, lambda n=name: shadowed(n))
    add_picture("item", "icon_crown.png", 64, 64, lambda: crown(64))


_register()
