"""Popups (sheet "popup"): panels, titles, buttons, countdown, cup, new-record banner, spinner."""

import math

from artkit import (BLUE, CREAM, GOLD, GRAY, GREEN, INK, ORANGE, PURPLE, RED, add_picture, cap_height, circle,
                    darker, defs, fitted_width, group, label_button, lighter, linear, path, polygon, rect,
                    round_button, star_points, text, title_text)
from icons import ICONS, crown

PANEL_EDGE = "#5b4fd0"


def panel(w, h):
    """Cream panel with a violet rim and a darker lip at the bottom, all inside w x h."""
    gid, gdef = linear([(0, "#fffdf6"), (1, "#f6ead2")])
    return (defs(gdef)
            + rect(0, 0, w, h, 48, fill=darker(PANEL_EDGE, 0.3))
            + rect(0, 0, w, h - 12, 48, fill=PANEL_EDGE)
            + rect(10, 10, w - 20, h - 32, 40, fill="url(#%s)" % gid)
            + rect(10, 10, w - 20, h - 32, 40, fill="none", stroke="#ffffff", stroke_width=3, stroke_opacity=0.8))


def ribbon():
    """Title ribbon 680 x 130: a band with folded tails."""
    band, tail = PURPLE, darker(PURPLE, 0.3)
    gid, gdef = linear([(0, lighter(band, 0.25)), (1, band)])
    return (defs(gdef)
            + polygon([(4, 46), (90, 46), (90, 122), (4, 122), (34, 84)], fill=tail)
            + polygon([(676, 46), (590, 46), (590, 122), (676, 122), (646, 84)], fill=tail)
            + polygon([(70, 106), (90, 122), (90, 106)], fill=darker(band, 0.5))
            + polygon([(610, 106), (590, 122), (590, 106)], fill=darker(band, 0.5))
            + rect(70, 8, 540, 98, 22, fill="url(#%s)" % gid)
            + rect(70, 8, 540, 98, 22, fill="none", stroke=lighter(band, 0.5), stroke_width=4))


def title(word, size=72, width=None, height=110):
    width = width or min(640, fitted_width(word, size, size * 0.16))
    return width, height, lambda: title_text(word, size, width, height)


def body_text(lines, size, width, colour=INK):
    """Plain dark lines centred, for text on the cream panel."""
    leading = size * 1.3
    height = int(math.ceil(leading * len(lines) + size * 0.4))

    def draw():
        out = ""
        for i, content in enumerate(lines):
            baseline = size * 0.2 + leading * i + (leading + cap_height(size)) / 2
            out += text(content, width / 2, baseline, size, fill=colour, max_width=width - 8)
        return out

    return width, height, draw


def count_digit(d):
    def draw():
        gid, gdef = linear([(0, "#ffffff"), (1, "#ffe36b")], y1=0.2, y2=0.8)
        size = 200
        return defs(gdef) + text(str(d), 90, 110 + cap_height(size) / 2, size, fill="url(#%s)" % gid, outline=INK,
                                 outline_width=12, shadow=(0, 8, INK, 0.4))
    return draw


def count_ring():
    out = [circle(150, 150, 138, fill=INK, opacity=0.55)]
    out.append(circle(150, 150, 128, fill="none", stroke=GOLD, stroke_width=12))
    for i in range(12):
        a = math.radians(i * 30)
        out.append(circle(150 + 128 * math.cos(a), 150 + 128 * math.sin(a), 8, fill="#ffffff"))
    return "".join(out)


def cup():
    gid, gdef = linear([(0, "#fff3a6"), (0.5, GOLD), (1, "#e08a10")], x1=0, y1=0, x2=1, y2=0)
    edge = darker(GOLD, 0.45)
    body = path("M52,30 H168 V70 C168,122 140,146 110,148 C80,146 52,122 52,70 Z", fill="url(#%s)" % gid,
                stroke=edge, stroke_width=6, stroke_linejoin="round")
    handles = path("M54,48 C20,48 20,104 66,110 M166,48 C200,48 200,104 154,110", fill="none", stroke=edge,
                   stroke_width=16, stroke_linecap="round") + \
        path("M54,48 C20,48 20,104 66,110 M166,48 C200,48 200,104 154,110", fill="none", stroke=GOLD,
             stroke_width=8, stroke_linecap="round")
    stem = rect(98, 146, 24, 26, 4, fill=darker(GOLD, 0.1), stroke=edge, stroke_width=5)
    base = rect(62, 170, 96, 32, 8, fill="url(#%s)" % gid, stroke=edge, stroke_width=6)
    star = polygon(star_points(110, 84, 30, 13), fill="#ffffff", opacity=0.9)
    shine = rect(66, 38, 12, 60, 6, fill="#ffffff", opacity=0.5)
    return defs(gdef) + handles + body + stem + base + star + shine


def record_banner():
    """Ribbon "NEW RECORD!", 900 x 240."""
    band = "#ff5a4a"
    gid, gdef = linear([(0, lighter(band, 0.25)), (1, darker(band, 0.1))])
    tail = darker(band, 0.35)
    out = [defs(gdef)]
    out.append(polygon([(8, 90), (130, 90), (130, 210), (8, 210), (52, 150)], fill=tail))
    out.append(polygon([(892, 90), (770, 90), (770, 210), (892, 210), (848, 150)], fill=tail))
    out.append(polygon([(100, 186), (130, 210), (130, 186)], fill=darker(band, 0.55)))
    out.append(polygon([(800, 186), (770, 210), (770, 186)], fill=darker(band, 0.55)))
    out.append(rect(100, 40, 700, 146, 30, fill="url(#%s)" % gid))
    out.append(rect(100, 40, 700, 146, 30, fill="none", stroke=lighter(band, 0.5), stroke_width=5))
    for x, y, r in ((150, 24, 18), (750, 24, 18), (450, 14, 13)):
        out.append(polygon(star_points(x, y, r, r * 0.45), fill=GOLD, stroke=darker(GOLD, 0.4), stroke_width=3))
    gid2, gdef2 = linear([(0, "#ffffff"), (1, "#ffe680")], y1=0.3, y2=0.7)
    out.append(defs(gdef2))
    out.append(text("NEW RECORD!", 450, 113 + cap_height(84) / 2, 84, fill="url(#%s)" % gid2, outline=INK,
                    outline_width=7, max_width=640))
    return "".join(out)


def best_card():
    """The result panel's best score after a game without a record: a card with a crown and BEST;
    the number is the panel's own label."""
    return (rect(2, 2, 536, 196, 40, fill="#ece7ff", stroke=PANEL_EDGE, stroke_width=4, stroke_opacity=0.35)
            + group(crown(64), transform="translate(158,14)")
            + text("BEST", 236, 66, 46, fill=PANEL_EDGE, anchor="start"))


def record_card():
    """The card the cup stands on after a record; it covers the best card in the same place."""
    gid, gdef = linear([(0, "#fff7d6"), (1, "#ffe394")])
    return (defs(gdef) + rect(2, 2, 536, 196, 40, fill="url(#%s)" % gid, stroke=darker(GOLD, 0.3), stroke_width=4))


def spinner():
    out = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        out.append(circle(60 + 42 * math.cos(a), 60 + 42 * math.sin(a), 6 + i * 0.9, fill="#ffffff",
                          opacity=0.25 + i * 0.1))
    return "".join(out)


def _register():
    add_picture("popup", "pan_big.png", 860, 1100, lambda: panel(860, 1100))
    add_picture("popup", "pan_result.png", 860, 980, lambda: panel(860, 980))
    add_picture("popup", "go_best_card.png", 540, 200, best_card)
    add_picture("popup", "go_record_card.png", 540, 200, record_card)
    add_picture("popup", "pan_mid.png", 860, 800, lambda: panel(860, 800))
    add_picture("popup", "pan_small.png", 780, 480, lambda: panel(780, 480))
    add_picture("popup", "pan_title.png", 680, 130, ribbon)
    for name, word in (("paused", "PAUSED"), ("game_over", "GAME OVER"), ("continue", "CONTINUE?"),
                       ("well_done", "WELL DONE!"), ("new_record", "NEW RECORD!")):
        w, h, draw = title(word)
        add_picture("popup", "txt_%s.png" % name, w, h, draw)
    for name, word in (("score", "SCORE"), ("best", "BEST")):
        w = fitted_width(word, 52, 6)
        add_picture("popup", "txt_%s.png" % name, *body_text([word], 52, w, colour=PANEL_EDGE))
    add_picture("popup", "txt_tut_body.png", *body_text(["Fill a row or a column", "to clear it!"], 50, 720))
    add_picture("popup", "txt_move_tip.png", *body_text(["After every tray", "the board slides!"], 50, 700))
    add_picture("popup", "txt_ad_break.png", *body_text(["Ad break"], 64, 400))
    add_picture("popup", "txt_enjoy.png", *body_text(["Enjoying the game?"], 54, 720))
    add_picture("popup", "btn_play_again.png", 560, 150,
                lambda: label_button(560, 150, GREEN, "PLAY AGAIN", icon_svg=ICONS["restart"]()))
    add_picture("popup", "btn_ok.png", 400, 150, lambda: label_button(400, 150, GREEN, "OK", size=60))
    add_picture("popup", "btn_revive_ad.png", 560, 150,
                lambda: label_button(560, 150, GREEN, "REVIVE", icon_svg=ICONS["ad"](), size=58))
    add_picture("popup", "btn_no_thanks.png", 400, 130, lambda: label_button(400, 130, GRAY, "NO THANKS"))
    add_picture("popup", "btn_support.png", 400, 130,
                lambda: label_button(400, 130, ORANGE, "RATE US", icon_svg=ICONS["rate"]()))
    add_picture("popup", "btn_close.png", 110, 110, lambda: round_button(110, RED, ICONS["close"]()))
    for name, colour in (("home", BLUE), ("restart", GREEN), ("rank", PURPLE), ("share", ORANGE),
                         ("rate", "#ffb020")):
        add_picture("popup", "btn_%s.png" % name, 140, 140, lambda n=name, c=colour: round_button(140, c, ICONS[n]()))
    for d in range(1, 6):
        add_picture("popup", "count_%d.png" % d, 180, 220, count_digit(d))
    add_picture("popup", "count_ring.png", 300, 300, count_ring)
    add_picture("popup", "icon_cup.png", 220, 220, cup)
    add_picture("popup", "bnr_new_record.png", 900, 240, record_banner)
    add_picture("popup", "spinner.png", 120, 120, spinner)


_register()
