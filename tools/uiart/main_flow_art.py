#!/usr/bin/env python3
"""Draws the main flow's images of the UI package "MainPanel" (level path, cups, combo faces,
coin, key and the HUD's button icons) as PNGs, deterministically, from simple shapes. The shop's
and the chest's images (videoIcon, iconDefult, coins03, ...) come from the C++ tool beside it.

    python3 tools/uiart/main_flow_art.py assets/Lumo/MainPanel/images

Only the standard library: shapes are point-in-shape tests sampled 4 x 4 per pixel, blended
"over" in straight alpha, written with zlib. Running it again gives byte-identical files."""

import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel side


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


class Canvas:
    """Shapes are given in design pixels; `scale` draws them that many times larger, for images
    the UI shows bigger than their design size."""

    def __init__(self, w, h, scale=1):
        self.k = scale
        self.w, self.h = w * scale, h * scale
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def fill(self, inside, color, box=None):
        """inside(x, y) -> bool in design pixels; color is RGBA or a function (x, y) -> RGBA."""
        k = self.k
        if k != 1:
            inner, paint = inside, color
            inside = lambda x, y: inner(x / k, y / k)
            if callable(paint):
                color = lambda x, y: paint(x / k, y / k)
            box = tuple(v * k for v in box) if box else None
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        step = 1.0 / SS
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                c = color(px + 0.5, py + 0.5) if callable(color) else color
                self.over(px, py, c, hits / (SS * SS))

    def over(self, x, y, c, cover):
        d = self.px[y * self.w + x]
        sa = c[3] * cover
        da = d[3]
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for i in range(3):
            d[i] = (c[i] * sa + d[i] * da * (1 - sa)) / oa
        d[3] = oa

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                for v in self.px[y * self.w + x]:
                    raw.append(max(0, min(255, int(round(v * 255)))))

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


# --- shapes (pixel coordinates)

def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, rx, ry):
    return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1), (cx - rx, cy - ry, cx + rx, cy + ry)


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        return qx * qx + qy * qy <= r * r
    return inside, (x0, y0, x1, y1)


def polygon(pts):
    def inside(x, y):
        n, hit = len(pts), False
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def ring(cx, cy, r0, r1, a0=0.0, a1=360.0):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < r0 or d > r1:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
    return inside, (cx - r1, cy - r1, cx + r1, cy + r1)


def star(cx, cy, r0, r1, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r0
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def vgrad(top, bottom, y0, y1):
    def color(x, y):
        t = min(1, max(0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return color


def put(c, shape, color):
    inside, box = shape
    c.fill(inside, color, box)


def shadow(c, shape, dy=3, a=0.25):
    inside, box = shape
    c.fill(lambda x, y: inside(x, y - dy), (0, 0, 0, a), (box[0], box[1] + dy, box[2], box[3] + dy))


# --- the images

def segment(long, top, bottom, rim):
    """A piece of the level path: a capsule; long ones (every tenth level) carry a star socket."""
    w, h = (68, 40) if long else (68, 28)
    c = Canvas(w, h)
    y0, y1 = (6, 32) if long else (6, 22)
    body = rrect(2, y0, w - 2, y1, (y1 - y0) / 2)
    shadow(c, body, 3, 0.22)
    put(c, body, rim)
    inner = rrect(5, y0 + 3, w - 5, y1 - 3, (y1 - y0) / 2 - 3)
    put(c, inner, vgrad(top, bottom, y0, y1))
    put(c, rrect(12, y0 + 5, w - 12, y0 + 8, 1.5), (1, 1, 1, 0.45))
    if long:
        put(c, circle(w / 2, (y0 + y1) / 2, 9), (1, 1, 1, 0.9))
        put(c, star(w / 2, (y0 + y1) / 2, 3.2, 7.5), bottom)
    return c


def cup(body_top, body_bottom, rim, broken=False, locked=False):
    c = Canvas(72, 72, 2)
    gold = vgrad(body_top, body_bottom, 8, 50)
    shadow(c, rrect(22, 54, 50, 64, 4), 2, 0.25)
    put(c, ring(14, 26, 6, 11, 90, 270), rim)   # handles
    put(c, ring(58, 26, 6, 11, 270, 90), rim)
    bowl = polygon([(14, 10), (58, 10), (54, 30), (46, 42), (26, 42), (18, 30)])
    put(c, bowl, rim)
    put(c, polygon([(18, 13), (54, 13), (51, 29), (44, 39), (28, 39), (21, 29)]), gold)
    put(c, rrect(32, 40, 40, 52, 2), rim)
    put(c, rrect(22, 50, 50, 62, 4), rim)
    put(c, rrect(25, 52, 47, 59, 3), gold)
    put(c, rrect(24, 15, 29, 32, 2.5), (1, 1, 1, 0.45))
    if broken:
        put(c, polygon([(36, 12), (31, 22), (38, 26), (33, 38), (36, 38), (42, 25), (35, 21), (39, 12)]), (0.35, 0.12, 0.1, 0.85))
    if locked:
        put(c, rrect(40, 38, 64, 58, 4), (0.32, 0.36, 0.45, 1))
        put(c, ring(52, 38, 4.5, 7.5, 180, 360), (0.32, 0.36, 0.45, 1))
        put(c, circle(52, 47, 2.6), (0.9, 0.92, 0.96, 1))
    return c


def face(n):
    """The combo face: the more ropes one move clears, the happier it gets."""
    c = Canvas(160, 160)
    head = circle(80, 82, 66)
    shadow(c, head, 5, 0.25)
    put(c, head, hexc("#e9902a"))
    put(c, circle(80, 80, 61), vgrad(hexc("#ffe680"), hexc("#ffb52e"), 20, 140))
    put(c, ellipse(58, 50, 16, 9), (1, 1, 1, 0.5))
    brown = hexc("#6b3a17")
    if n >= 4:
        put(c, star(56, 70, 6, 15), hexc("#ff5f6d"))
        put(c, star(104, 70, 6, 15), hexc("#ff5f6d"))
    elif n == 3:
        put(c, ring(56, 74, 6, 11, 180, 360), brown)  # happy closed eyes
        put(c, ring(104, 74, 6, 11, 180, 360), brown)
    else:
        put(c, ellipse(58, 70, 7, 10), brown)
        put(c, ellipse(102, 70, 7, 10), brown)
        put(c, circle(60, 66, 2.5), (1, 1, 1, 1))
        put(c, circle(104, 66, 2.5), (1, 1, 1, 1))
    mouth_r = 18 + 6 * (n - 2)
    put(c, (lambda x, y: (x - 80) ** 2 + (y - 92) ** 2 <= mouth_r ** 2 and y >= 92, (80 - mouth_r, 92, 80 + mouth_r, 92 + mouth_r)), brown)
    put(c, ellipse(80, 92 + mouth_r * 0.72, mouth_r * 0.55, mouth_r * 0.25), hexc("#ff6f7d"))
    put(c, ellipse(40, 96, 10, 6), (1, 0.45, 0.45, 0.45))
    put(c, ellipse(120, 96, 10, 6), (1, 0.45, 0.45, 0.45))
    return c


def coin(c, cx, cy, r):
    shadow(c, circle(cx, cy, r), 2, 0.25)
    put(c, circle(cx, cy, r), hexc("#d98a12"))
    put(c, circle(cx, cy - 1, r - 3), vgrad(hexc("#fff08a"), hexc("#ffbb1f"), cy - r, cy + r))
    put(c, ring(cx, cy - 1, r * 0.55, r * 0.55 + 2.5), hexc("#e69b16"))
    put(c, star(cx, cy - 1, r * 0.18, r * 0.4), hexc("#f2a516"))
    put(c, ellipse(cx - r * 0.35, cy - r * 0.45, r * 0.25, r * 0.13), (1, 1, 1, 0.7))


def coins():
    c = Canvas(64, 64, 2)
    coin(c, 32, 31, 26)
    return c




def key():
    c = Canvas(72, 72)
    gold = vgrad(hexc("#fff08a"), hexc("#ffae1a"), 6, 66)
    rim = hexc("#c9770e")
    shadow(c, circle(22, 24, 16), 3, 0.2)
    put(c, circle(22, 24, 17), rim)
    put(c, circle(22, 24, 13), gold)
    put(c, circle(22, 24, 6), (0, 0, 0, 0))
    c2 = Canvas(72, 72)
    put(c2, polygon([(30, 33), (36, 27), (66, 57), (60, 63)]), rim)
    put(c2, polygon([(33, 33), (36, 30), (63, 57), (60, 60)]), gold)
    put(c2, polygon([(50, 53), (56, 47), (62, 53), (56, 59)]), rim)
    put(c2, polygon([(44, 47), (50, 41), (55, 46), (49, 52)]), rim)
    for i, p in enumerate(c2.px):
        if p[3] > 0:
            c.over(i % 72, i // 72, p, 1.0)
    # punch the key ring's hole
    for y in range(72):
        for x in range(72):
            if (x + 0.5 - 22) ** 2 + (y + 0.5 - 24) ** 2 < 36:
                c.px[y * 72 + x][3] = 0.0
    return c






def restart_icon():
    c = Canvas(64, 64)
    put(c, ring(32, 33, 14, 21, 330, 250), (1, 1, 1, 1))
    put(c, polygon([(4, 22), (26, 22), (15, 36)]), (1, 1, 1, 1))
    return c


def skip_icon():
    c = Canvas(64, 64)
    put(c, polygon([(8, 14), (8, 50), (32, 32)]), (1, 1, 1, 1))
    put(c, polygon([(30, 14), (30, 50), (54, 32)]), (1, 1, 1, 1))
    put(c, rrect(52, 14, 58, 50, 2), (1, 1, 1, 1))
    return c


def shop_icon():
    c = Canvas(80, 80)
    put(c, ring(40, 30, 11, 16, 180, 360), (1, 1, 1, 1))
    bag = rrect(14, 28, 66, 72, 10)
    put(c, bag, (1, 1, 1, 1))
    put(c, rrect(18, 32, 62, 68, 8), vgrad(hexc("#ff8fb1"), hexc("#ff5a83"), 32, 68))
    put(c, star(40, 50, 5, 11), (1, 1, 1, 0.95))
    return c


def vibrate_icon():
    c = Canvas(64, 64)
    put(c, rrect(20, 8, 44, 56, 6), (1, 1, 1, 1))
    put(c, rrect(24, 14, 40, 46, 2), hexc("#5b9cf0"))
    for s in (-1, 1):
        cx = 32 + s * 20
        put(c, rrect(cx - 2, 20, cx + 2, 44, 2), (1, 1, 1, 0.9))
        put(c, rrect(cx + s * 7 - 2, 26, cx + s * 7 + 2, 38, 2), (1, 1, 1, 0.7))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/Lumo/MainPanel/images"
    os.makedirs(out, exist_ok=True)
    green = (hexc("#9ff07e"), hexc("#3dbb55"), hexc("#2b8f3f"))
    yellow = (hexc("#fff07a"), hexc("#ffb21e"), hexc("#d9820b"))
    white = (hexc("#ffffff"), hexc("#dfe6ef"), hexc("#aab6c6"))
    images = {}
    for name, (top, bottom, rim) in (("green", green), ("yellow", yellow), ("while", white)):
        images["line_%s_long" % name] = segment(True, top, bottom, rim)
        images["line_%s_short" % name] = segment(False, top, bottom, rim)
    images["win1"] = cup(hexc("#fff07a"), hexc("#ffae1a"), hexc("#c9770e"))
    images["win2"] = cup(hexc("#eef2f7"), hexc("#b9c3d1"), hexc("#8793a5"), locked=True)
    images["win3"] = cup(hexc("#ffb3a1"), hexc("#e0604a"), hexc("#a43a2a"), broken=True)
    for n in (2, 3, 4):
        images["face_%d" % n] = face(n)
    images["coins"] = coins()
    images["key"] = key()
    images["icon_restart"] = restart_icon()
    images["icon_skip"] = skip_icon()
    images["icon_shop"] = shop_icon()
    images["icon_vibrate"] = vibrate_icon()
    for name, canvas in images.items():
        canvas.save(os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
