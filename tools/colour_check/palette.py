#!/usr/bin/env python3
"""Rope colours under colour-vision deficiencies.

Simulates protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009,
severity 1.0, applied in linear sRGB) and reports the smallest CIEDE2000 difference between any
two rope colours, normal vision included, for the game's table and for the colour-safe palette.

    tools/colour_check/palette.py            the two palettes, pair by pair
    tools/colour_check/palette.py --search   the best 4 of a candidate list
    tools/colour_check/palette.py --simulate deuteranopia IN.png OUT.png
                                             a screenshot as seen with that deficiency
"""
import itertools
import math
import struct
import sys
import zlib

MACHADO = {
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
}

# Entries 0..3 of the progress store's table (rope ids 0..3), and the colour-safe palette.
TABLE = ["FA8112", "FEC333", "34FFFF", "FA1500"]
SAFE = ["D55E00", "FFE14D", "34FFFF", "8B1FA8"]


def to_lin(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = min(max(c, 0.0), 1.0)
    return 255.0 * (12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055)


def rgb(hexs):
    return [int(hexs[i:i + 2], 16) for i in (0, 2, 4)]


def simulate(c, kind):
    if kind == "normal":
        return list(map(float, c))
    lin = [to_lin(v) for v in c]
    m = MACHADO[kind]
    return [to_srgb(sum(m[r][k] * lin[k] for k in range(3))) for r in range(3)]


def lab(c):
    r, g, b = (to_lin(v) for v in c)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883
    f = lambda t: t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(l1, l2):
    L1, a1, b1 = l1
    L2, a2, b2 = l2
    C1, C2 = math.hypot(a1, b1), math.hypot(a2, b2)
    Cm = (C1 + C2) / 2
    G = 0.5 * (1 - math.sqrt(Cm ** 7 / (Cm ** 7 + 25 ** 7)))
    a1p, a2p = a1 * (1 + G), a2 * (1 + G)
    C1p, C2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dLp, dCp = L2 - L1, C2p - C1p
    dh = 0 if C1p * C2p == 0 else (h2p - h1p if abs(h2p - h1p) <= 180 else h2p - h1p - 360 if h2p > h1p else h2p - h1p + 360)
    dHp = 2 * math.sqrt(C1p * C2p) * math.sin(math.radians(dh / 2))
    Lm, Cmp = (L1 + L2) / 2, (C1p + C2p) / 2
    if C1p * C2p == 0:
        hm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hm = (h1p + h2p) / 2
    else:
        hm = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    T = 1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm)) \
        + 0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63))
    dt = 30 * math.exp(-(((hm - 275) / 25) ** 2))
    Rc = 2 * math.sqrt(Cmp ** 7 / (Cmp ** 7 + 25 ** 7))
    Sl = 1 + 0.015 * (Lm - 50) ** 2 / math.sqrt(20 + (Lm - 50) ** 2)
    Sc, Sh = 1 + 0.045 * Cmp, 1 + 0.015 * Cmp * T
    Rt = -math.sin(math.radians(2 * dt)) * Rc
    return math.sqrt((dLp / Sl) ** 2 + (dCp / Sc) ** 2 + (dHp / Sh) ** 2 + Rt * (dCp / Sc) * (dHp / Sh))


KINDS = ["normal", "protanopia", "deuteranopia", "tritanopia"]


def worst(pal, kind):
    labs = [lab(simulate(rgb(h), kind)) for h in pal]
    return min((ciede2000(labs[i], labs[j]), i, j) for i, j in itertools.combinations(range(len(pal)), 2))


def report(name, pal):
    print(f"{name}: " + " ".join("#" + h for h in pal))
    for kind in KINDS:
        d, i, j = worst(pal, kind)
        print(f"  {kind:13s} smallest dE00 {d:5.1f}  (rope {i} vs rope {j})")


def read_png(path):
    """8-bit RGB or RGBA, non-interlaced PNG (what the game's screenshots are) -> (w, h, rows of RGBA)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w, h, ctype = 8, b"", 0, 0, 6
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, "only 8-bit RGB(A) PNGs"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(line if bpp == 4 else bytearray(b for px in range(w) for b in (*line[px * 3:px * 3 + 3], 255)))
    return w, h, rows


def write_png(path, w, h, rows):
    chunk = lambda k, b: struct.pack(">I", len(b)) + k + b + struct.pack(">I", zlib.crc32(k + b) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def simulate_png(kind, src, dst):
    w, h, rows = read_png(src)
    lut = [to_lin(v) for v in range(256)]
    m = MACHADO[kind]
    for r in rows:
        for x in range(w):
            lin = (lut[r[4 * x]], lut[r[4 * x + 1]], lut[r[4 * x + 2]])
            for ch in range(3):
                r[4 * x + ch] = int(round(to_srgb(m[ch][0] * lin[0] + m[ch][1] * lin[1] + m[ch][2] * lin[2])))
    write_png(dst, w, h, rows)


if __name__ == "__main__":
    if "--simulate" in sys.argv:
        i = sys.argv.index("--simulate")
        simulate_png(sys.argv[i + 1], sys.argv[i + 2], sys.argv[i + 3])
    elif "--search" in sys.argv:
        cands = ["F08A00", "E69F00", "FFE14D", "F0E442", "33B7FF", "56B4E9", "0072B2", "8B1FA8", "CC79A7", "D55E00",
                 "009E73", "1840DD", "5A2DB4", "FA1500", "FEC333", "34FFFF", "FA8112"]
        best = max(itertools.permutations(cands, 4), key=lambda p: min(worst(p, k)[0] for k in KINDS))
        report("best", list(best))
    else:
        report("table (colour-safe off)", TABLE)
        report("colour-safe palette", SAFE)
