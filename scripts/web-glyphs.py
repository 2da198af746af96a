#!/usr/bin/env python3
"""Every character the game can show, for the browser build's font subset.

Reads every text file under the folders given (the assets: UI package, translations, level and
shop data; the sources: texts written in code) and writes the distinct characters found, plus
printable ASCII, as one UTF-8 line. A character the game shows comes from one of these files, so
the subset cannot miss one; comments and keys add a few glyphs more, which costs little.
Usage: web-glyphs.py OUT DIR...
"""
import pathlib
import sys

TEXT_SUFFIXES = {".json", ".cpp", ".h", ".txt", ".csv"}


def characters(path: pathlib.Path) -> set:
    try:
        text = path.read_text(encoding="utf-8")
    except UnicodeDecodeError:
        raise SystemExit(f"web-glyphs: {path} is not UTF-8 text")
    return {c for c in text if c.isprintable() and c != "\ufeff"}


def main() -> None:
    if len(sys.argv) < 3:
        raise SystemExit(__doc__.strip().splitlines()[-1])
    out, folders = pathlib.Path(sys.argv[1]), sys.argv[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.is_file() and path.suffix in TEXT_SUFFIXES:
                chars |= characters(path)
    out.write_text("".join(sorted(chars)), encoding="utf-8")


if __name__ == "__main__":
    main()
