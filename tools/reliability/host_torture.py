#!/usr/bin/env python3
"""Host torture: the real headless game plays (autoplay through the screens) against `pipe:`
hosts that misbehave: garbage, a flood of answers (of pacing texts too), every answer twice,
late, never, a host that hangs, ignores SIGTERM, closes its output, dies. For each:
  - the game finishes the same levels and exits 0 (no hang: a time limit), and its frames kept
    their pace (the run's time against a quiet host's is printed, and bounded loosely);
  - its log is bounded: a rate limit, with a count of what was dropped;
  - nothing is paid twice and no progress is lost: gold, levels and keys are those of the same
    seed against a host that never answers;
  - no process of the host is left once the game has exited.
Then the game is stopped from outside (SIGTERM, SIGHUP, SIGINT) while it plays against the host
that ignores SIGTERM: it must end of that signal within a few seconds and leave no process of
the host behind (the host has a process group of its own, so only the game can stop it).

  host_torture.py --game PATH --testhost PATH [--levels N]
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from common import read_save

MAX_LOG_LINES = 200
TIMEOUT = 120

ANSWER = '{"object":"AndroidHelper","method":"AdCompleteCallback","arg":"gold_video"}'
PACING = '{"object":"AndroidHelper","method":"IntAdExtraParamsCallback","arg":"3,5"}'


def hosts(testhost, tag):
    t = f"'{testhost}'"
    every = "showRwAd showIntAd GetExtraParams umengOnEvent"
    # Each command carries the tag as a dummy argument, so that leftovers can be found by it.
    return {
        "quiet": f"exec cat >/dev/null # {tag}",
        "garbage": f"exec yes 'not json {{ {tag}'",
        "flood": f"exec yes '{ANSWER}' # {tag}",
        "floods pacing": f"exec yes '{PACING}' # {tag}",  # every answer runs the game's pacing handler
        "twice": f"exec {t} " + " ".join(f"'{m} AdCompleteCallback twice'" for m in every.split()[:2]) + f" # {tag}",
        "late": f"exec {t} 'showRwAd AdCompleteCallback after-ms=2500' 'showIntAd AdCloseCallback after-ms=2500' # {tag}",
        "never": f"exec {t} " + " ".join(f"'{m} never'" for m in every.split()) + f" # {tag}",
        "hangs": f"exec sleep 100000 # {tag}",
        # The child is a shell loop, so the tag stays in a live command line (sleep itself takes
        # no extra argument) and the child ignores SIGTERM as its shell does.
        "ignores SIGTERM": f"trap '' TERM; sh -c 'trap \"\" TERM; while :; do sleep 1; done' {tag} & exec cat >/dev/null",
        "closes output": f"exec >&-; exec cat >/dev/null # {tag}",
        "dies": f"exec {t} --exit-after 3 'showIntAd AdCloseCallback' # {tag}",
    }


def leftovers(tag):
    out = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if tag in cmd and state not in "ZX" and "host_torture" not in cmd:
            out.append(f"{pid} {cmd[:80]}")
    return out


def play(game, host, data, levels, seed):
    t0 = time.monotonic()
    try:
        p = subprocess.run([game, "--headless", "--autoplay", str(levels), "--data-dir", data, "--seed", str(seed),
                            "--host", "pipe:" + host], capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, [], time.monotonic() - t0
    return p.returncode, [l for l in p.stderr.splitlines() if l], time.monotonic() - t0


def stopped(game, host, data, tag, sig):
    """The game stopped by `sig` once its host runs: (how it ended, the problems)."""
    p = subprocess.Popen([game, "--headless", "--frames", "100000000", "--data-dir", data, "--host", "pipe:" + host],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not [l for l in leftovers(tag) if not l.startswith(f"{p.pid} ")]:
        time.sleep(0.05)
    p.send_signal(sig)
    try:
        code = p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        code = None
    problems = []
    if code != -sig:
        problems.append(f"ended {code}, not of signal {sig}" if code is not None else "no exit within 10 s")
    left = leftovers(tag)
    if left:
        problems.append(f"left behind: {left}")
        for line in left:
            os.kill(int(line.split()[0]), signal.SIGKILL)
    return code, problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--testhost", required=True)
    ap.add_argument("--levels", type=int, default=12)
    ap.add_argument("--seed", type=int, default=17)
    a = ap.parse_args()
    tag = f"snarlix-torture-{os.getpid()}"
    failures, reference, base_time = [], None, None
    with tempfile.TemporaryDirectory(prefix="snarlix-torture-") as root:
        for name, host in hosts(a.testhost, tag).items():
            data = os.path.join(root, name.replace(" ", "_"))
            code, log, secs = play(a.game, host, data, a.levels, a.seed)
            verdict, save = read_save(data)
            state = {k: save.get(k) for k in ("golds", "playerLevel", "currLevel", "keys")}
            left = leftovers(tag)
            problems = []
            if code is None:
                problems.append(f"no exit within {TIMEOUT} s")
            elif code != 0:
                problems.append(f"exit {code}: {log[-1:]}")
            if len(log) > MAX_LOG_LINES:
                problems.append(f"{len(log)} log lines (at most {MAX_LOG_LINES})")
            if verdict != "ok":
                problems.append(f"save: {verdict}")
            if reference is None:
                reference, base_time = state, secs
            elif state != reference:
                problems.append(f"progress {state}, the quiet host's {reference}")
            if base_time and secs > 5 * base_time + 10:
                problems.append(f"{secs:.1f} s against {base_time:.1f} s: frames lost their pace")
            if left:
                problems.append(f"left behind: {left}")
            print(f"host torture, {name}: exit {code}, {secs:.1f} s, {len(log)} log lines, gold {state['golds']}, "
                  f"level {state['playerLevel']}, {len(left)} processes left" + (" -- " + "; ".join(problems) if problems else ""))
            failures += [f"{name}: {p}" for p in problems]
        stubborn = hosts(a.testhost, tag)["ignores SIGTERM"]
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            name = f"game stopped by {sig.name}"
            code, problems = stopped(a.game, stubborn, os.path.join(root, sig.name), tag, sig)
            print(f"host torture, {name}: ended {code}" + (" -- " + "; ".join(problems) if problems else ""))
            failures += [f"{name}: {p}" for p in problems]
    for f in failures:
        print("FAIL " + f)
    n = len(hosts(a.testhost, tag)) + 3
    print(f"{n - len(set(f.split(':')[0] for f in failures))} passed, {len(set(f.split(':')[0] for f in failures))} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
