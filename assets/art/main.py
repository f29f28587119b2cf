"""Play-screen and home-screen furniture (sheet "main"), and the loading bar (also loose files)."""

from artkit import (BLUE, GOLD, GRAY, GREEN, INK, ORANGE, PURPLE, RED, add_picture, circle, darker, defs, group,
                    label_button, lighter, linear, path, radial, rect, round_button, round_rect_path, text)
from icons import ICONS, crown

PITCH = 107
BOARD = 8 * PITCH  # 856
FRAME = 16  # frame width around the grid in "board_bg.png"
WELL_INSET = 2  # a well is 103 px, the size a 104 px cell drawing has at scale 0.992


def well(x, y):
    """One empty cell: a recessed square with a darker top edge."""
    s = PITCH - 2 * WELL_INSET
    return (rect(x + WELL_INSET, y + WELL_INSET, s, s, 12, fill="#252d78")
            + rect(x + WELL_INSET, y + WELL_INSET, s, 6, 3, fill="#1a2062", opacity=0.7)
            + rect(x + WELL_INSET + 0.75, y + WELL_INSET + 0.75, s - 1.5, s - 1.5, 11.5, fill="none",
                   stroke="#3a44a0", stroke_width=1.5))


def board_bg():
    size = BOARD + 2 * FRAME
    gid, gdef = linear([(0, "#5c74f2"), (1, "#3f4fd0")])
    out = [defs(gdef)]
    out.append(rect(0, 0, size, size, 30, fill="url(#%s)" % gid))
    out.append(rect(FRAME - 6, FRAME - 6, BOARD + 12, BOARD + 12, 20, fill="#171c58"))
    out.append(rect(1.5, 1.5, size - 3, size - 3, 28.5, fill="none", stroke="#8fa0ff", stroke_width=3,
                    stroke_opacity=0.8))
    for r in range(8):
        for c in range(8):
            out.append(well(FRAME + c * PITCH, FRAME + r * PITCH))
    return "".join(out)


def top_bar():
    gid, gdef = linear([(0, "#24308a"), (1, "#3447b4")])
    sid, sdef = linear([(0, "#000000", 0.28), (1, "#000000", 0)])
    return (defs(gdef, sdef) + rect(0, 0, 984, 186, fill="url(#%s)" % gid)
            + rect(0, 180, 984, 6, fill="#6f86ff", opacity=0.9)
            + rect(0, 186, 984, 14, fill="url(#%s)" % sid))


def tray_slot():
    gid, gdef = radial([(0, "#ffffff", 0.1), (1, "#ffffff", 0.03)])
    return defs(gdef) + circle(130, 130, 126, fill="url(#%s)" % gid, stroke="#ffffff", stroke_opacity=0.14,
                                stroke_width=4)


def rotate_button(on):
    """At rest a live purple button; on, orange in a glowing gold ring, so on never reads as off."""
    if on:
        gid, gdef = radial([(0.78, "#fff3a0", 0), (0.9, "#fff3a0", 0.85), (1, "#fff3a0", 0)])
        return (defs(gdef) + circle(75, 75, 75, fill="url(#%s)" % gid)
                + circle(75, 75, 69, fill="none", stroke=GOLD, stroke_width=6)
                + group(round_button(128, ORANGE, ICONS["rotate"]()), transform="translate(11,11)"))
    return group(round_button(128, PURPLE, ICONS["rotate"]()), transform="translate(11,11)")


def rotate_ad_button():
    badge = group(circle(0, 0, 26, fill=RED, stroke="#ffffff", stroke_width=4)
                  + group(ICONS["ad"](), transform="translate(-17,-17) scale(0.42)"),
                  transform="translate(118,118)")
    return group(round_button(128, GREEN, ICONS["rotate"]()), transform="translate(11,11)") + badge


def number_badge():
    return circle(32, 32, 29, fill=RED, stroke="#ffffff", stroke_width=5)


def best_pill():
    return (rect(2, 2, 316, 68, 34, fill="#141a55", opacity=0.55, stroke="#ffffff", stroke_opacity=0.25,
                 stroke_width=3)
            + group(crown(52), transform="translate(16,8)"))


def animation_frame():
    """A rounded frame whose inside corners cover the corners of a 360 x 360 opaque animation."""
    gid, gdef = linear([(0, "#fff1a8"), (1, "#ffb52a")])
    ring = round_rect_path(0, 0, 392, 392, 44) + round_rect_path(16, 16, 360, 360, 30)
    return (defs(gdef) + path(ring, fill="url(#%s)" % gid, fill_rule="evenodd")
            + rect(1.5, 1.5, 389, 389, 42.5, fill="none", stroke=darker(GOLD, 0.45), stroke_width=3)
            + rect(16, 16, 360, 360, 30, fill="none", stroke=darker(GOLD, 0.45), stroke_width=3))


def loading_bar_bg():
    return (rect(2, 2, 716, 52, 26, fill="#121650", opacity=0.8, stroke="#ffffff", stroke_width=4,
                 stroke_opacity=0.9))


def loading_bar_fill():
    gid, gdef = linear([(0, "#b8ff6a"), (0.5, "#5fd34a"), (1, "#2fa83c")])
    return (defs(gdef) + rect(0, 0, 700, 36, 18, fill="url(#%s)" % gid)
            + rect(12, 5, 676, 9, 4.5, fill="#ffffff", opacity=0.45))


def mode_button(label, colour, icon):
    return label_button(600, 160, colour, label, icon_svg=icon, size=64)


def classic_icon():
    out = ""
    for i, (x, y) in enumerate(((14, 14), (42, 14), (14, 42), (42, 42))):
        out += rect(x, y, 24, 24, 5, fill="#ffffff", opacity=1 if i != 3 else 0.55)
    return out


def move_icon():
    return path("M10,40 H56 M42,24 L60,40 L42,56", fill="none", stroke="#ffffff", stroke_width=10,
                stroke_linecap="round", stroke_linejoin="round")


def _register():
    add_picture("main", "bar_top.png", 984, 200, top_bar)
    add_picture("main", "board_bg.png", BOARD + 2 * FRAME, BOARD + 2 * FRAME, board_bg)
    add_picture("main", "board_cell.png", PITCH, PITCH, lambda: well(0, 0))
    add_picture("main", "tray_slot.png", 260, 260, tray_slot)
    add_picture("main", "btn_pause.png", 120, 120, lambda: round_button(120, BLUE, ICONS["pause"]()))
    add_picture("main", "btn_r_on.png", 150, 150, lambda: rotate_button(True))
    add_picture("main", "btn_r_off.png", 150, 150, lambda: rotate_button(False))
    add_picture("main", "btn_r_ad.png", 150, 150, rotate_ad_button)
    add_picture("main", "badge_num.png", 64, 64, number_badge)
    add_picture("main", "score_best_bg.png", 320, 72, best_pill)
    add_picture("main", "btn_classic.png", 600, 160, lambda: mode_button("CLASSIC", GREEN, classic_icon()))
    add_picture("main", "btn_crazymove.png", 600, 160, lambda: mode_button("MOVE", ORANGE, move_icon()))
    add_picture("main", "aniad_frame.png", 392, 392, animation_frame)
    for name, colour in (("blue", BLUE), ("green", GREEN), ("orange", ORANGE)):
        add_picture("main", "btn_round_%s.png" % name, 130, 130, lambda c=colour: round_button(130, c))
    add_picture("main", "btn_home_rank.png", 130, 130, lambda: round_button(130, PURPLE, ICONS["rank"]()))
    add_picture("main", "btn_home_share.png", 130, 130, lambda: round_button(130, BLUE, ICONS["share"]()))
    for grp in ("main", "widget"):
        add_picture(grp, "loading_bar_bg.png", 720, 56, loading_bar_bg)
        add_picture(grp, "loading_bar_fill.png", 700, 36, loading_bar_fill)


_register()
