#!/usr/bin/env python3
"""Renders a review picture of everything the resource build packed: every frame of every sheet,
cut from its texture by the rectangle the sheet gives (so a wrong rectangle shows), the BG9
textures, and two mock-ups: a board with cells on the 107 px pitch and the hand with its anchor.

  contact_sheet.py RES_DIR OUT.png

Writes OUT.svg next to OUT.png and renders it with rsvg-convert; OUT must lie in a folder that
holds RES_DIR (the build directory, say).
"""

import json
import os
import struct
import subprocess
import sys
from xml.sax.saxutils import escape

SHEETS = ["csb/cube.plist", "csb/item.plist", "csb/main.plist", "csb/popup.plist", "image/aniad_zarovel.plist",
          "image/aniad_zarovel_subsys.plist"]
WIDTH = 2400
CELL_MAX = 260
BG = "#2b3a9e"


def image_size(file_name):
    with open(file_name, "rb") as fh:
        head = fh.read(24)
        if head[:8] == b"\x89PNG\r\n\x1a\n":
            return struct.unpack(">II", head[16:24])
        fh.seek(2)
        while True:
            marker, length = struct.unpack(">HH", fh.read(4))
            if 0xFFC0 <= marker <= 0xFFCF and marker not in (0xFFC4, 0xFFC8, 0xFFCC):
                h, w = struct.unpack(">xHH", fh.read(5))
                return w, h
            fh.seek(length - 2, 1)


class Canvas:
    def __init__(self, base):
        self.base = base  # librsvg loads images only by paths relative to the SVG, below it
        self.parts = []
        self.y = 20

    def heading(self, words):
        self.y += 20
        self.parts.append('<text x="20" y="%d" font-family="DejaVu Sans" font-weight="bold" font-size="34" '
                          'fill="#ffffff">%s</text>' % (self.y + 30, escape(words)))
        self.y += 50

    def frame(self, texture, tw, th, rect, x, y, scale):
        """The part `rect` of the texture, drawn at (x, y) scaled."""
        fx, fy, fw, fh = rect
        return ('<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f" viewBox="%d %d %d %d" overflow="hidden">'
                '<image href="%s" width="%d" height="%d"/></svg>' % (x, y, fw * scale, fh * scale, fx, fy, fw, fh,
                                                                    escape(os.path.relpath(texture, self.base)), tw, th))

    def flow(self, items):
        """items: (label, texture, tw, th, rect). Lays them out left to right, wrapping."""
        x, row_h = 20, 0
        for label, texture, tw, th, rect in items:
            fw, fh = rect[2], rect[3]
            scale = min(1.0, CELL_MAX / max(fw, fh)) if max(fw, fh) > CELL_MAX * 1.6 else 1.0
            w, h = fw * scale, fh * scale
            box_w = max(w, 150)
            if x + box_w > WIDTH - 20:
                x, self.y, row_h = 20, self.y + row_h + 44, 0
            self.parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="url(#checker)"/>' % (
                x, self.y, w, h))
            self.parts.append(self.frame(texture, tw, th, rect, x, self.y, scale))
            self.parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="#ffffff" '
                              'stroke-opacity="0.35"/>' % (x, self.y, w, h))
            self.parts.append('<text x="%.1f" y="%.1f" font-family="DejaVu Sans" font-size="15" fill="#ffffff">'
                              '%s</text>' % (x, self.y + h + 18, escape("%s %dx%d" % (label, fw, fh))))
            x += box_w + 24
            row_h = max(row_h, h)
        self.y += row_h + 50


def main():
    res, out_png = sys.argv[1], sys.argv[2]
    canvas = Canvas(os.path.dirname(os.path.abspath(out_png)))
    frames = {}
    for sheet_name in SHEETS:
        with open(os.path.join(res, sheet_name), encoding="utf-8") as fh:
            sheet = json.load(fh)
        tex = sheet["texture"]
        tex_path = os.path.join(os.path.dirname(res), tex) if tex.startswith("res/") else \
            os.path.join(res, os.path.dirname(sheet_name), tex)
        tw, th = image_size(tex_path)
        canvas.heading("%s  (%s, %d x %d, %d frames)" % (sheet_name, tex, tw, th, len(sheet["frames"])))
        items = []
        for name, entry in sorted(sheet["frames"].items()):
            frames[name] = (tex_path, tw, th, entry["rect"])
            items.append((name, tex_path, tw, th, entry["rect"]))
        canvas.flow(items)

    bg9 = os.path.join(res, "csb", "BG9")
    canvas.heading("csb/BG9 and csb/widget textures (large ones at half size)")
    items = []
    for folder in (bg9, os.path.join(res, "csb", "widget")):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            w, h = image_size(path)
            items.append((name, path, w, h, [0, 0, w, h]))
    canvas.flow(items)

    canvas.heading("Mock-ups: board at 107 px pitch (cells at 0.992); hand at scale 1.2 with its anchor (red ring)")
    parts = canvas.parts
    top = canvas.y
    tex, tw, th, rect = frames["board_bg.png"]
    parts.append(canvas.frame(tex, tw, th, rect, 20, top, 1))
    # Cell tokens: "" empty, "3" a settled cell, "3l" highlighted, "3s" preview, "0" the ghost.
    layout = [". . 1 1 2 2 . .", ". 3 3 4 4 5 5 .", "6 6 . 0 . 1 . 2", "1 2 3 4 5 6 0 0",
              "1s 2s 3s 4s 5s 6s . .", "1l 2l 3l 4l 5l 6l . .", ". . 5 5 6 6 . .", "4 4 . . . . 3 3"]
    for r, row in enumerate(layout):
        for c, token in enumerate(row.split()):
            if token == ".":
                continue
            suffix = {"l": "_l", "s": "_s"}.get(token[1:], "")
            parts.append(draw_cell(canvas, frames, "cube_1_%s%s.png" % (token[0], suffix),
                                   20 + 16 + 107 * c, top + 16 + 107 * r))
    hx, hy = 1000, top + 60
    tex, tw, th, rect = frames["hand.png"]
    parts.append(canvas.frame(tex, tw, th, rect, hx, hy, 1.2))
    ax, ay = hx + 0.05 * rect[2] * 1.2, hy + (1 - 0.82) * rect[3] * 1.2
    parts.append('<circle cx="%.1f" cy="%.1f" r="6" fill="none" stroke="#ff3030" stroke-width="3"/>' % (ax, ay))
    for i, name in enumerate(["cube_dis_1.png", "cube_dis_4.png", "star.png", "icon_s_arrow.png"]):
        tex, tw, th, rect = frames[name]
        parts.append(canvas.frame(tex, tw, th, rect, 1300 + i * 240, top + 60, 1))
    canvas.y = top + 900
    canvas.heading("Mock-up: a play screen at 984 x 1750 (textures and frames only; the layouts place the real thing)")
    canvas.y = play_screen(canvas, frames, res, canvas.y) + 40

    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
           '<defs><pattern id="checker" width="16" height="16" patternUnits="userSpaceOnUse">'
           '<rect width="16" height="16" fill="#3a4ab0"/><rect width="8" height="8" fill="#33419e"/>'
           '<rect x="8" y="8" width="8" height="8" fill="#33419e"/></pattern></defs>'
           '<rect width="100%%" height="100%%" fill="%s"/>%s</svg>' % (WIDTH, canvas.y + 20, BG, "".join(canvas.parts)))
    out_svg = os.path.splitext(out_png)[0] + ".svg"
    with open(out_svg, "w", encoding="utf-8") as fh:
        fh.write(svg)
    subprocess.run(["rsvg-convert", "-o", out_png, out_svg], check=True)
    print(out_png)


def play_screen(canvas, frames, res, top):
    parts = canvas.parts

    def put(name, x, y, scale=1.0):
        tex, tw, th, rect = frames[name]
        parts.append(canvas.frame(tex, tw, th, rect, 20 + x, top + y, scale))

    bg = os.path.join(res, "csb", "BG9", "BG.png")
    parts.append(canvas.frame(bg, 984, 1750, [0, 0, 984, 1750], 20, top, 1))
    put("bar_top.png", 0, 0)
    put("btn_pause.png", 36, 40)
    put("score_best_bg.png", 332, 24)
    parts.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-weight="bold" font-size="40" fill="#ffe680" '
                 'text-anchor="middle">1250</text>' % (20 + 522, top + 74))
    parts.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-weight="bold" font-size="72" fill="#ffffff" '
                 'text-anchor="middle">3480</text>' % (20 + 492, top + 170))
    board_x, board_y = 64, 330
    put("board_bg.png", board_x - 16, board_y - 16)
    cells = {(7, c): 1 + c % 6 for c in range(8) if c != 3}
    cells.update({(6, 0): 2, (6, 1): 2, (5, 0): 5, (6, 6): 4, (6, 7): 4, (5, 7): 3, (4, 7): 3})
    for (r, c), kind in cells.items():
        parts.append(draw_cell(canvas, frames, "cube_1_%d.png" % kind, 20 + board_x + 107 * c, top + board_y + 107 * r))
    for r in (2, 3):
        for c in (2, 3, 4):
            parts.append(draw_cell(canvas, frames, "cube_1_0.png", 20 + board_x + 107 * c, top + board_y + 107 * r))
    put("pan_soc_txt_great.png", 492 - 230, board_y + 300)
    tray_y = 1420
    for i, x in enumerate((192, 492, 792)):
        put("tray_slot.png", x - 130, tray_y - 130)
    # Tray pieces at 0.5: an L, a 2 x 2 square, a bar.
    for (x, y, kind) in ((-27, -27, 6), (-27, 27, 6), (27, 27, 6), (465 - 192, -27, 2), (519 - 192, -27, 2),
                         (465 - 192, 27, 2), (519 - 192, 27, 2)):
        put("cube_1_%d.png" % kind, 192 + x - 27, tray_y + y - 27, 0.5)
    for k in range(4):
        put("cube_1_4.png", 792 - 107 + 53.5 * k - 27 + 26.75 - 26.75, tray_y - 27, 0.5)
    put("btn_r_on.png", 60, 1580)
    put("badge_num.png", 160, 1580)
    put("hand.png", 520, 1300, 1.2)
    return top + 1750


def draw_cell(canvas, frames, name, x, y):
    tex, tw, th, rect = frames[name]
    s = 0.992
    return canvas.frame(tex, tw, th, rect, x + 53.5 - 54 * s, y + 53.5 - 54 * s, s)


if __name__ == "__main__":
    main()
