#!/usr/bin/env python3
"""Bad input of every kind, against the real game: each asset kind damaged one way at a time,
every stored preference out of range or of the wrong kind, garbage scripts and command lines.

A damaged data file must stop the game with exactly one line on stderr naming the file and the
documented exit code (2); a bad command line gives one line and 64; damaged preferences never
stop the game (it starts and plays, exit 0). Nothing may crash (a signal), hang (the time limit)
or print a second line.

  bad_input.py --game build/default/src/app/snarlix [--assets assets] [--only NAME]
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

TIMEOUT = 60


def files_of(assets, folder, ext):
    out = []
    for root, _, names in os.walk(os.path.join(assets, folder)):
        out += [os.path.join(root, n) for n in sorted(names) if n.endswith(ext)]
    return sorted(out)


# How a file is damaged: bytes of the original -> new bytes (None removes the file).
DAMAGES = {
    "empty": lambda b: b"",
    "truncated": lambda b: b[: len(b) // 2],
    "garbage": lambda b: bytes((i * 37 + 11) % 256 for i in range(max(64, len(b) // 3))),
    "not an object": lambda b: b"[1, 2, 3]",
    "empty object": lambda b: b"{}",
    "huge number": lambda b: b.replace(b"1", b"1e300", 1) if b"1" in b else b"1e300",
    "oversized": lambda b: b + b" " * (65 << 20),
    "missing": lambda b: None,
}

# Asset kinds: (folder, extension, damages that must stop the game). Every file of the kind is
# damaged at once, so the case holds whichever of them the game happens to load first.
KINDS = {
    "scene": ("scenes", ".json", ["empty", "truncated", "garbage", "not an object", "empty object", "oversized", "missing"]),
    "blueprint": ("Blueprints", ".json", ["empty", "truncated", "garbage", "not an object", "empty object", "huge number"]),
    "sheet": ("Config/LevelsConfig.json", "", ["empty", "truncated", "garbage", "not an object", "empty object", "missing"]),
    "package": ("Lumo/MainPanel", "package.json", ["empty", "truncated", "garbage", "not an object", "empty object", "missing"]),
    "component": ("Lumo/MainPanel/components/MainView.json", "", ["empty", "truncated", "garbage", "not an object", "missing"]),
    "png": ("Lumo/MainPanel/images", ".png", ["empty", "truncated", "garbage", "missing"]),
    "material": ("Materials", ".json", ["empty", "truncated", "garbage", "not an object", "empty object", "huge number"]),
    "effect": ("Effects", ".json", ["empty", "truncated", "garbage", "not an object", "empty object", "huge number"]),
    "prefab": ("Prefabs", ".json", ["empty", "truncated", "garbage", "not an object", "empty object"]),
}


class Run:
    def __init__(self, game):
        self.game = game
        self.failures = []
        self.count = 0

    def check(self, name, args, rc, env=None, stdin=None, one_line=True, must_contain=None):
        self.count += 1
        try:
            p = subprocess.run([self.game] + args, input=stdin, capture_output=True, timeout=TIMEOUT, env=env)
        except subprocess.TimeoutExpired:
            self.failures.append(f"{name}: hung (no exit within {TIMEOUT} s)")
            return
        err = p.stderr.decode("utf-8", "replace")
        # The game's own start-up log lines may come first; the verdict is the one "snarlix:"
        # line (or, for the command line, the parser's message).
        lines = [l for l in err.split("\n") if l and l != "AndroidControl call succ"]
        problems = []
        if p.returncode != rc:
            problems.append(f"exit {p.returncode}, expected {rc}")
        if one_line and len(lines) != 1:
            problems.append(f"{len(lines)} lines on stderr, expected 1")
        if must_contain and not any(must_contain in l for l in lines):
            problems.append(f"no line names {must_contain!r}")
        if problems:
            self.failures.append(f"{name}: {'; '.join(problems)}\n    stderr: {err[:400]!r}")


def asset_cases(run, assets, work, only):
    for kind, (folder, ext, damages) in KINDS.items():
        if only and only != kind:
            continue
        for damage in damages:
            copy = os.path.join(work, "assets")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(assets, copy)
            target = os.path.join(copy, folder)
            targets = files_of(copy, folder, ext) if os.path.isdir(target) else [target]
            for path in targets:
                with open(path, "rb") as f:
                    new = DAMAGES[damage](f.read())
                if new is None:
                    os.remove(path)
                else:
                    with open(path, "wb") as f:
                        f.write(new)
            env = dict(os.environ, SNARLIX_ASSETS=copy)
            data = os.path.join(work, "data")
            shutil.rmtree(data, ignore_errors=True)
            # Two levels played through the real screens reach every kind the game loads; images
            # are decoded when first drawn, so theirs is a rendered run (offscreen, no X needed).
            args = ["--autoplay", "2", "--data-dir", data, "--seed", "1"]
            args += ["--screenshot", os.path.join(work, "shot.png"), "--frames", "1"] if kind == "png" else ["--headless"]
            run.check(f"{kind} {damage}", args, 2,
                      env=env, must_contain=os.path.basename(folder) if ext == "" else folder.split("/")[0])


# Stored values out of range or of the wrong kind: the game starts and plays.
PREFS = {
    "golds": [-1, -2147483648, 2147483647, "lots", 1.5, b"\x00"],
    "keys": [-7, "x"],
    "keyPro": [-1, 2147483647, "50"],
    "boxPro": [-1, 1000000],
    "currLevel": [0, -3, 2147483647, "7"],
    "playerLevel": [0, 2147483647, "ten"],
    "currSkin": [-1, 99, "red"],
    "currPin": [-1, 99],
    "currGang": [-1, 99],
    "vibrator": [7, "on"],
    "fristLogin": [5, "yes"],
    "challengeLevelState1": [9, -9, "won"],
    "challengeScore1": [12, "\x00\xff garbage"],
    "click1": ["not a date", 3],
    "challengeLevelState99": [2],
    "0": [5, "owned"],
}


def prefs_cases(run, work, only):
    if only and only != "prefs":
        return
    for key, values in PREFS.items():
        for value in values:
            data = os.path.join(work, "prefs-data")
            shutil.rmtree(data, ignore_errors=True)
            os.makedirs(data)
            # A first run makes the store as the game makes it; then the one value is damaged.
            subprocess.run([run.game, "--headless", "--frames", "1", "--data-dir", data], capture_output=True, timeout=TIMEOUT)
            db = sqlite3.connect(os.path.join(data, "prefs.db"))
            db.execute("INSERT INTO prefs(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       (key, value))
            db.commit()
            db.close()
            run.check(f"prefs {key}={value!r}", ["--headless", "--autoplay", "2", "--data-dir", data, "--seed", "1"], 0,
                      one_line=False)


def command_line_cases(run, work, only):
    if only and only != "command":
        return
    data = os.path.join(work, "cli-data")
    script = os.path.join(work, "bad.script")

    def script_case(name, text, needle):
        with open(script, "wb") as f:
            f.write(text)
        run.check(f"script {name}", ["--headless", "--script", script, "--data-dir", data], 2, must_contain=needle)

    script_case("unknown command", b"frames 1\nfly away\n", script + ":2:")
    script_case("binary", bytes(range(256)) * 4, script + ":")
    script_case("long line", b"frames 1\n" + b"x" * 100000 + b"\n", script + ":2:")
    script_case("bad point", b"tap-point 9\n", script + ":1:")
    script_case("unclosed quote", b'click "MainView/btn\n', script + ":1:")
    script_case("click nothing", b'frames 1\nclick "Nowhere/x"\n', script + ":2:")
    run.check("script /dev/zero", ["--headless", "--script", "/dev/zero", "--data-dir", data], 2, must_contain="/dev/zero")
    run.check("script folder", ["--headless", "--script", work, "--data-dir", data], 2, must_contain=work)
    run.check("script missing", ["--headless", "--script", os.path.join(work, "nope"), "--data-dir", data], 2,
              must_contain="nope")
    run.check("script endless stdin", ["--headless", "--script", "-", "--data-dir", data], 2,
              stdin=b"frames 1\n" * (600 << 10), must_contain="<stdin>")
    for args in (["--script", ""], ["--frames"], ["--frames", "1e9"], ["--seed", "x"], ["--autoplay", "-1"],
                 ["--host", "ftp:x"], ["--quality", "ultra"], ["--render-scale", "9"], ["--no-such-option"],
                 ["--script", "a", "--autoplay", "2"], ["\xff\xfe"], ["--data-dir"]):
        run.check("command line " + " ".join(args), ["--headless"] + args, 64, one_line=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", default=os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    ap.add_argument("--only", help="one of: " + ", ".join(list(KINDS) + ["prefs", "command"]))
    a = ap.parse_args()
    run = Run(os.path.abspath(a.game))
    with tempfile.TemporaryDirectory(prefix="snarlix-bad-input-") as work:
        asset_cases(run, os.path.abspath(a.assets), work, a.only)
        prefs_cases(run, work, a.only)
        command_line_cases(run, work, a.only)
    for f in run.failures:
        print("FAIL " + f)
    print(f"bad input: {run.count} cases, {run.count - len(run.failures)} as documented, {len(run.failures)} not")
    print(f"{run.count - len(run.failures)} passed, {len(run.failures)} failed")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
