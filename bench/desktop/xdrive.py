#!/usr/bin/env python3
"""Drives an X display the way a player would (XTest) and grabs the game's window, for the
desktop benchmarks that need a screen other than the one the game opens on.

  xdrive.py click X Y      press and release the left button at window pixel X, Y
  xdrive.py key NAME       press and release a key (an X keysym name: Escape, space, ...)
  xdrive.py grab OUT.png   the window's pixels as a PNG

The window is the game's 750 x 1334, centred on the screen (what the game opens on the
benchmarks' 1024 x 1450 Xvfb screen, which has no window manager).
"""
import ctypes
import struct
import sys
import time
import zlib

WINDOW_W, WINDOW_H = 750, 1334

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
Z_PIXMAP = 2


def write_png(path, w, h, rgb_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rgb_rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xdrive: no X display (run it inside xvfb-run)")
    screen = x11.XDefaultScreen(display)
    left = (x11.XDisplayWidth(display, screen) - WINDOW_W) // 2
    top = (x11.XDisplayHeight(display, screen) - WINDOW_H) // 2
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "click" and len(sys.argv) == 4:
        xtest.XTestFakeMotionEvent(display, -1, left + int(sys.argv[2]), top + int(sys.argv[3]), 0)
        x11.XFlush(display)
        time.sleep(0.1)  # the game sees the pointer arrive before the press, as from a hand
        for down in (1, 0):
            xtest.XTestFakeButtonEvent(display, 1, down, 0)
            x11.XFlush(display)
            time.sleep(0.1)
    elif what == "key" and len(sys.argv) == 3:
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(sys.argv[2].encode()))
        for down in (1, 0):
            xtest.XTestFakeKeyEvent(display, code, down, 0)
            x11.XFlush(display)
            time.sleep(0.1)
    elif what == "grab" and len(sys.argv) == 3:
        img = x11.XGetImage(display, x11.XDefaultRootWindow(display), left, top, WINDOW_W, WINDOW_H, 0xFFFFFFFF,
                            Z_PIXMAP).contents
        rows = []
        for r in range(WINDOW_H):
            line = bytes(img.data[r * img.bytes_per_line:r * img.bytes_per_line + WINDOW_W * 4])  # B, G, R, x
            rgb = bytearray(WINDOW_W * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        write_png(sys.argv[2], WINDOW_W, WINDOW_H, rows)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
