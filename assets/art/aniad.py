"""The two home-screen loops, 48 frames of 360 x 360 each (1/15 s a frame: 3.2 s), opaque.

Classic ("aniad_classic_001.png" ...): a domino is dragged into the gap of a row, the row flashes
and clears, and the cleared cells pop back so that the last frame leads into the first.
Move ("aniad_subsys_1.png" ...): arrows point right, the whole board slides one column right with
wrap-around, then arrows point left and it slides back.
"""

import math

from artkit import CUBE_COLOURS, add_picture, circle, clip, defs, group, linear, radial, rect
from cube import cell
from item import hand, move_arrow

SIZE = 360
FRAMES = 48
N = 6  # cells per side of the little board
PITCH = 52
ORIGIN = (SIZE - N * PITCH) / 2  # 24
BACKGROUND = "#1c2258"  # also the sheet's opaque background colour


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def back_out(t):
    t = max(0.0, min(1.0, t))
    s = 1.7
    t -= 1
    return t * t * ((s + 1) * t + s) + 1


def backdrop(accent):
    gid, gdef = linear([(0, accent), (1, BACKGROUND)])
    out = [defs(gdef), rect(0, 0, SIZE, SIZE, fill="url(#%s)" % gid)]
    out.append(rect(ORIGIN - 8, ORIGIN - 8, N * PITCH + 16, N * PITCH + 16, 18, fill="#141a4e"))
    for r in range(N):
        for c in range(N):
            out.append(rect(ORIGIN + c * PITCH + 1.5, ORIGIN + r * PITCH + 1.5, PITCH - 3, PITCH - 3, 7,
                            fill="#252d78"))
    return "".join(out)


def cube_at(kind, x, y, scale=1.0, opacity=1.0):
    """A cell centred on (x, y), PITCH wide at scale 1."""
    s = PITCH / 108 * scale
    return group(cell(kind, CUBE_COLOURS[kind]), transform="translate(%.2f,%.2f) scale(%.4f) translate(-54,-54)" % (
        x, y, s), opacity=round(opacity, 3) if opacity < 1 else None)


def centre(r, c):
    return ORIGIN + c * PITCH + PITCH / 2, ORIGIN + r * PITCH + PITCH / 2


# Classic board: row 3 is full but for columns 2 and 3, which the dragged domino fills.
CLASSIC_BOARD = {
    (0, 0): 5, (1, 0): 5, (1, 1): 2, (2, 5): 3, (2, 4): 3, (4, 1): 6, (5, 1): 6, (5, 0): 6, (4, 5): 1, (5, 5): 1,
    (3, 0): 4, (3, 1): 4, (3, 4): 1, (3, 5): 2, (0, 4): 6,
}
ROW = 3
GAP = (2, 3)
PIECE_KIND = 3


def classic_frame(i):
    out = [backdrop("#33409e")]
    row_cells = {(ROW, c) for c in range(N)}
    clear_t = (i - 24) / 8  # 0..1 while the row vanishes
    for (r, c), kind in sorted(CLASSIC_BOARD.items()):
        x, y = centre(r, c)
        if (r, c) in row_cells and i >= 24:
            if i < 32:
                out.append(cube_at(kind, x, y, 1 - 0.6 * ease(clear_t), 1 - ease(clear_t)))
            else:
                # Pop back one by one, left to right.
                t = (i - 32 - 2 * c) / 5
                if t > 0:
                    out.append(cube_at(kind, x, y, back_out(t)))
            continue
        out.append(cube_at(kind, x, y))
    # The domino: dragged up from below into the gap (frames 0-13), then part of the row.
    if i < 24:
        t = ease(i / 13)
        dy = (1 - t) * 150
        scale = 0.6 + 0.4 * t
        for c in GAP:
            x, y = centre(ROW, c)
            mid = (centre(ROW, GAP[0])[0] + centre(ROW, GAP[1])[0]) / 2
            out.append(cube_at(PIECE_KIND, mid + (x - mid) * scale, y + dy, scale))
        if i < 20:
            hx, hy = centre(ROW, 3)
            fade = 1 - ease((i - 14) / 6) if i >= 14 else 1
            hand_dy = dy + (0 if i < 14 else (i - 14) * 8)
            out.append(group(hand(), transform="translate(%.1f,%.1f) scale(0.55) translate(-8,-36)" % (
                hx - 6, hy + 26 + hand_dy), opacity=round(fade, 3)))
    elif i < 32:
        for c in GAP:
            x, y = centre(ROW, c)
            out.append(cube_at(PIECE_KIND, x, y, 1 - 0.6 * ease(clear_t), 1 - ease(clear_t)))
    # The completed row flashes, then bursts.
    if 16 <= i < 24:
        alpha = 0.55 * (0.5 + 0.5 * math.cos((i - 16) * math.pi / 2))
        x0, y0 = ORIGIN, ORIGIN + ROW * PITCH
        out.append(rect(x0, y0, N * PITCH, PITCH, 8, fill="#ffffff", opacity=round(alpha, 3)))
    if 24 <= i < 34:
        t = (i - 24) / 10
        gid, gdef = radial([(0, "#ffffff", 0.9), (1, "#ffffff", 0)])
        out.append(defs(gdef))
        for c in range(N):
            x, y = centre(ROW, c)
            out.append(circle(x, y, 20 + 30 * t, fill="url(#%s)" % gid, opacity=round(1 - t, 3)))
    return "".join(out)


# Move board: a pattern that reads well while it slides.
MOVE_BOARD = {
    (0, 1): 1, (0, 2): 1, (1, 2): 1, (1, 4): 4, (2, 4): 4, (2, 5): 4, (2, 0): 5, (3, 0): 5, (3, 1): 2,
    (4, 3): 3, (4, 4): 3, (5, 3): 6, (5, 1): 6, (5, 2): 6, (0, 5): 2, (3, 3): 3,
}


def move_frame(i):
    out = [backdrop("#8a3f9e")]
    board_w = N * PITCH
    if i < 10:
        shift, arrows, direction = 0.0, i, 1
    elif i < 22:
        shift, arrows, direction = ease((i - 10) / 11), None, 1
    elif i < 34:
        shift, arrows, direction = 1.0, i - 22, -1
    elif i < 46:
        shift, arrows, direction = 1.0 - ease((i - 34) / 11), None, -1
    else:
        shift, arrows, direction = 0.0, None, 1
    if arrows is not None:
        # Arrows in the empty cells, sliding 12 px twice, as in the game.
        slide = (arrows % 6) / 5
        opacity = 0.85 if arrows < 11 else 0
        occupied = {(r, (c + (1 if direction < 0 else 0)) % N) for r, c in MOVE_BOARD}
        for r in range(N):
            for c in range(N):
                if (r, c) in occupied:
                    continue
                x, y = centre(r, c)
                x += direction * (slide * 12 - 6)
                rot = 0 if direction > 0 else 180
                out.append(group(move_arrow(), transform="translate(%.1f,%.1f) rotate(%d) scale(0.45) translate(-32,-20)" % (
                    x, y, rot), opacity=opacity))
    cid, cdef = clip(rect(ORIGIN, ORIGIN, board_w, board_w))
    out.append(defs(cdef))
    cubes = []
    for (r, c), kind in sorted(MOVE_BOARD.items()):
        x, y = centre(r, c)
        x += shift * PITCH
        cubes.append(cube_at(kind, x, y))
        if x + PITCH / 2 > ORIGIN + board_w:  # wraps in from the left edge
            cubes.append(cube_at(kind, x - board_w, y))
    out.append('<g clip-path="url(#%s)">%s</g>' % (cid, "".join(cubes)))
    return "".join(out)


def _register():
    for i in range(FRAMES):
        add_picture("aniad_zarovel", "aniad_classic_%03d.png" % (i + 1), SIZE, SIZE, lambda k=i: classic_frame(k))
        add_picture("aniad_zarovel_subsys", "aniad_subsys_%d.png" % (i + 1), SIZE, SIZE, lambda k=i: move_frame(k))


_register()
