"""Loose textures in res/csb/BG9/: backgrounds, logo, light rays, 9-slice panels, mask, warning."""

import math
import random

from artkit import (CUBE_COLOURS, GOLD, INK, add_picture, cap_height, circle, darker, defs, ellipse, group,
                    lighter, linear, path, polygon, radial, rect, round_rect_path, text, title_text)
from cube import cell, cell_body

W, H = 984, 1750


def floating_squares(seed, count, max_size, opacity):
    """Faint tilted rounded squares scattered over the design area (fixed seed: same every build)."""
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        s = rng.uniform(max_size * 0.3, max_size)
        x, y = rng.uniform(-40, W + 40), rng.uniform(-40, H + 40)
        out.append(rect(-s / 2, -s / 2, s, s, s * 0.2, fill="#ffffff", opacity=round(rng.uniform(0.3, 1) * opacity, 3),
                        transform="translate(%.1f,%.1f) rotate(%.1f)" % (x, y, rng.uniform(-30, 30))))
    return "".join(out)


def play_background():
    gid, gdef = linear([(0, "#4f72f2"), (0.55, "#3c46c4"), (1, "#2d2a8e")])
    lid, ldef = radial([(0, "#ffffff", 0.18), (1, "#ffffff", 0)], cx=0.5, cy=0.45, r=0.6)
    return (defs(gdef, ldef) + rect(0, 0, W, H, fill="url(#%s)" % gid) + rect(0, 0, W, H, fill="url(#%s)" % lid)
            + floating_squares(7, 34, 120, 0.06))


def loading_background():
    gid, gdef = linear([(0, "#6a54e6"), (0.6, "#4150d0"), (1, "#2b3a9e")])
    lid, ldef = radial([(0, "#ffffff", 0.3), (1, "#ffffff", 0)], cx=0.5, cy=0.38, r=0.5)
    return (defs(gdef, ldef) + rect(0, 0, W, H, fill="url(#%s)" % gid) + rect(0, 0, W, H, fill="url(#%s)" % lid)
            + floating_squares(11, 26, 160, 0.07))


def logo():
    """"BLOCK" on five cubes over "GAME" in a gold word, 760 x 300."""
    out = []
    colours = [CUBE_COLOURS[k] for k in (1, 2, 3, 4, 5)]
    size, gap = 124, 14
    x0 = (760 - (5 * size + 4 * gap)) / 2
    for i, letter in enumerate("BLOCK"):
        x = x0 + i * (size + gap)
        y = 14 if i % 2 == 0 else 24
        s = size / 108
        out.append(group(cell_body(colours[i]), transform="translate(%.1f,%d) scale(%.4f)" % (x, y, s)))
        out.append(text(letter, x + size / 2, y + size / 2 + cap_height(72) / 2, 72, fill="#ffffff", outline=INK,
                        outline_width=5))
    out.append(group(title_text("GAME", 118, 760, 140, "#fff6a0", "#ffb020", outline_width=10),
                     transform="translate(0,158)"))
    return "".join(out)


def loading_words():
    """"Loading..." in white, 220 x 52: the words under the loading bar, as the text font draws them
    at 40 px (centred, baseline where a label of that box puts it), a picture so that the loading
    screen's first frame needs no font."""
    return text("Loading...", 110, 39.6, 40, fill="#ffffff", bold=False)


def home_plants():
    """Foreground leaves and a few resting cubes along the bottom edge, 984 x 420, transparent top."""
    out = []
    hid, hdef = linear([(0, "#5fd068"), (1, "#2f9a4a")])
    hid2, hdef2 = linear([(0, "#48b85a"), (1, "#237a3a")])
    out.append(defs(hdef, hdef2))
    out.append(path("M0,300 C160,240 300,250 470,300 C640,350 800,250 984,270 V420 H0 Z", fill="url(#%s)" % hid2))
    out.append(path("M0,350 C200,300 380,330 560,360 C720,385 860,330 984,340 V420 H0 Z", fill="url(#%s)" % hid))
    rng = random.Random(5)
    for x, base, lean in ((60, 330, -20), (140, 320, 10), (850, 310, 15), (920, 330, -10), (470, 330, 5)):
        for k in range(3):
            length = rng.uniform(110, 170)
            angle = lean + (k - 1) * 28
            leaf = path("M0,0 C-26,-%.0f -18,-%.0f 0,-%.0f C18,-%.0f 26,-%.0f 0,0 Z" % (
                length * 0.4, length * 0.8, length, length * 0.8, length * 0.4),
                fill=lighter("#3fb356", 0.1 * k), stroke=darker("#3fb356", 0.35), stroke_width=3)
            vein = path("M0,-6 V-%.0f" % (length * 0.85), stroke=darker("#3fb356", 0.35), stroke_width=2.5, fill="none")
            out.append(group(leaf + vein, transform="translate(%d,%d) rotate(%d)" % (x, base, angle)))
    for x, y, kind, angle in ((250, 300, 2, -8), (330, 318, 5, 6), (690, 300, 3, 10), (610, 322, 6, -4)):
        out.append(group(cell(kind, CUBE_COLOURS[kind]), transform="translate(%d,%d) rotate(%d) scale(0.8)" % (x, y, angle)))
    return "".join(out)


def light_rays():
    c = 400
    gid, gdef = radial([(0, "#ffffff", 0.75), (0.5, "#fff6c0", 0.25), (1, "#fff6c0", 0)], units="userSpaceOnUse",
                       cx=c, cy=c, r=400)
    rays = []
    for i in range(16):
        a0, a1 = math.radians(i * 22.5 - 5), math.radians(i * 22.5 + 5)
        rays.append("M%d,%d L%.1f,%.1f L%.1f,%.1f Z" % (c, c, c + 400 * math.cos(a0), c + 400 * math.sin(a0),
                                                          c + 400 * math.cos(a1), c + 400 * math.sin(a1)))
    return defs(gdef) + path("".join(rays), fill="url(#%s)" % gid) + circle(c, c, 120, fill="url(#%s)" % gid)


def tray_panel():
    return rect(2, 2, 936, 296, 60, fill="#ffffff", opacity=0.09, stroke="#ffffff", stroke_opacity=0.18,
                stroke_width=4)


def nine(fill, edge=None, radius=40, corners=(True, True, True, True), edge_width=6):
    """A 120 x 120 panel piece for 9-slicing; the rounded corners stay inside the insets."""
    d = round_rect_path(edge_width / 2, edge_width / 2, 120 - edge_width, 120 - edge_width, radius, corners)
    return path(d, fill=fill, stroke=edge, stroke_width=edge_width if edge else None)


def warning():
    gid, gdef = linear([(0, "#ffe36b"), (1, "#ffb020")])
    tri = path("M80,14 L150,140 H10 Z", fill="url(#%s)" % gid, stroke=INK, stroke_width=10, stroke_linejoin="round")
    return (defs(gdef) + tri + rect(72, 54, 16, 50, 8, fill=INK) + circle(80, 122, 9, fill=INK))


def _register():
    add_picture("BG9", "BG.png", W, H, play_background)
    add_picture("BG9", "loading_bg.png", W, H, loading_background)
    add_picture("BG9", "logo.png", 760, 300, logo)
    add_picture("BG9", "loading_text.png", 220, 52, loading_words)
    add_picture("BG9", "bg_homeplant.png", 984, 420, home_plants)
    add_picture("BG9", "bg_light.png", 800, 800, light_rays)
    add_picture("BG9", "col_pan.png", 940, 300, tray_panel)
    add_picture("BG9", "pan_9.png", 120, 120, lambda: nine("#ffffff", edge_width=0))
    add_picture("BG9", "9pat_pan_bg.png", 120, 120, lambda: nine("#fff8ea", edge="#5b4fd0"))
    add_picture("BG9", "9pat_pan_bgd.png", 120, 120, lambda: nine("#e9dcc2", edge="#c8b894", radius=30, edge_width=4))
    add_picture("BG9", "9pat_pan_top.png", 120, 120, lambda: nine("#7b4fe0", edge="#4a2fa0",
                                                                  corners=(True, True, False, False)))
    add_picture("BG9", "9pat_pan_bot.png", 120, 120, lambda: nine("#f3e6cc", edge="#5b4fd0",
                                                                  corners=(False, False, True, True)))
    add_picture("BG9", "9pat_mask.png", 32, 32, lambda: rect(0, 0, 32, 32, fill="#000000", opacity=0.63))
    add_picture("BG9", "warning.png", 160, 160, warning)


_register()
