#!/usr/bin/env python3
"""Soak: the real headless game autoplays LEVELS levels (through the screens, with challenges)
in one run; its resident memory is sampled every 50 levels. After the first 100 levels (start-up
and first-use caches) every sample must lie within 5 % of the median: a leak shows as a slope.
Under a sanitizer build (--sanitized) it fails on any AddressSanitizer/UBSan/leak report instead
(memory is not flat there: freed blocks wait in ASan's quarantine).

  soak.py --game PATH [--levels N] [--sanitized]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from common import rss_kib

WARM_UP = 100
EVERY = 50


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--levels", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--sanitized", action="store_true")
    a = ap.parse_args()
    failures, samples = [], []
    t0 = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="snarlix-soak-") as data, tempfile.TemporaryFile() as err:
        p = subprocess.Popen([a.game, "--headless", "--autoplay", str(a.levels), "--autoplay-challenges", "--data-dir", data,
                              "--seed", str(a.seed)], stdout=subprocess.PIPE, stderr=err, text=True)
        played = 0
        for line in p.stdout:
            if line.startswith('{"autoplay":true') and '"result"' in line:
                played += 1
                if played % EVERY == 0:
                    samples.append((played, rss_kib(p.pid)))
        code = p.wait()
        err.seek(0)
        log = err.read().decode("utf-8", "replace")
    if code != 0:
        failures.append(f"exit {code}: {log[-300:]}")
    if a.sanitized and ("ERROR: AddressSanitizer" in log or "runtime error:" in log or "LeakSanitizer" in log):
        failures.append("sanitizer report: " + log[log.find("ERROR") if "ERROR" in log else log.find("runtime error"):][:400])
    steady = [kib for n, kib in samples if n >= WARM_UP]
    spread = 0.0
    # Under AddressSanitizer freed memory waits in its quarantine (256 MiB), so memory grows by
    # design there; that run is about sanitizer reports, and its leak check runs at exit.
    if steady and not a.sanitized:
        median = statistics.median(steady)
        spread = max(abs(k - median) for k in steady) / median
        if spread > 0.05:
            failures.append(f"RSS not flat: {spread:.1%} from its median after level {WARM_UP}")
    curve = ", ".join(f"{n}:{kib / 1024:.1f}" for n, kib in samples)
    print(f"soak: {played} levels in {time.monotonic() - t0:.0f} s, RSS MiB by level {curve}; "
          f"spread after level {WARM_UP}: {spread:.1%}" + ("; sanitizer reports: none" if a.sanitized and not failures else ""))
    for f in failures:
        print("FAIL " + f)
    print(f"{1 - min(1, len(failures))} passed, {min(1, len(failures))} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
