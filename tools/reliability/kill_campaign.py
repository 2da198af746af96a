#!/usr/bin/env python3
"""Kill campaign: the real headless game plays through its screens (autoplay: levels, win and
chest windows, challenges) and is killed with SIGKILL at a random moment, again and again, on
the same data folder. After every kill:
  - the save passes SQLite's integrity check;
  - no acknowledged progress went back: the game announces a level ({"event":"level"}) only
    after the step that reached it was committed, so (within the level table, where the level
    is the player level) the stored player level is at least the last one announced, and never
    lower than after the previous kill;
  - no split state: currLevel, playerLevel and the challenge states agree (common.split_state);
  - the game starts on the file (the next run does; a last plain start ends the campaign).
Once the player is past the level table a fresh data folder starts, so the strong check on the
level counters keeps applying.
Then the first start itself: fresh folders, each killed within its first frames. The folder
holds no save, or the whole first one (the values the first frame sets, all of them); the game
starts on it, and nothing a killed first start was building is left beside the save.

  kill_campaign.py --game PATH [--kills N] [--first-starts N] [--seed S]
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time

from common import MAX_LEVEL, events, read_save, split_state


def play_and_kill(game, data, seed, delay):
    """Starts the game, kills it after `delay` seconds; its stdout lines and exit code."""
    p = subprocess.Popen([game, "--headless", "--autoplay", "100000", "--autoplay-challenges", "--data-dir", data,
                          "--seed", str(seed)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(p.stdout), daemon=True)
    reader.start()
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    code = p.wait()
    reader.join(5)
    return lines, code


def last_check(game, data, failures):
    last = subprocess.run([game, "--headless", "--frames", "1", "--data-dir", data], capture_output=True, text=True)
    if last.returncode != 0:
        failures.append(f"the game does not start on {data}: exit {last.returncode} {last.stderr[:200]}")


# What the game's first frame stores on a fresh folder (the starting unlocks, the first-login mark).
FIRST_SAVE = ("0", "Gang0", "pin0", "fristLogin")


def first_starts(game, root, rng, count, failures):
    """Kills `count` first starts at random moments; how many left a whole save."""
    whole = 0
    for i in range(count):
        data = os.path.join(root, f"first{i}")
        p = subprocess.Popen([game, "--headless", "--frames", "100000", "--data-dir", data],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.0, 0.06))
        p.send_signal(signal.SIGKILL)
        p.wait()
        verdict, save = read_save(data)
        if verdict != "ok":
            failures.append(f"first start {i}: integrity check says {verdict}")
            continue
        if save:
            whole += 1
            if missing := [k for k in FIRST_SAVE if save.get(k) != 1]:
                failures.append(f"first start {i}: half a save, without {missing}")
        last_check(game, data, failures)
        if left := [n for n in os.listdir(data) if ".new-" in n]:
            failures.append(f"first start {i}: {left} left beside the save")
    return whole


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--kills", type=int, default=50)
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--max-delay", type=float, default=1.5, help="longest run before a kill, seconds")
    ap.add_argument("--first-starts", type=int, default=20, help="fresh folders killed in their first start")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    failures, acknowledged, wins = [], 0, 0
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="snarlix-kill-") as root:
        data, players = os.path.join(root, "player0"), 1
        floor = 1  # the stored player level may never go below this
        for i in range(a.kills):
            lines, code = play_and_kill(a.game, data, rng.randrange(1 << 32), rng.uniform(0.02, a.max_delay))
            if code != -signal.SIGKILL:
                failures.append(f"kill {i}: the game ended by itself with {code} before the kill")
            announced = [e["level"] for e in events(lines)
                         if e.get("event") == "level" and not e.get("challenge") and e["level"] <= MAX_LEVEL]
            acknowledged += len(announced)
            wins += sum(1 for e in events(lines) if e.get("autoplay") and e.get("result") == "win")
            verdict, save = read_save(data)
            if verdict != "ok":
                failures.append(f"kill {i}: integrity check says {verdict}")
                break
            player = save.get("playerLevel", 1)
            want = max([floor] + announced)
            if player < want:
                failures.append(f"kill {i}: stored player level {player}, but level {want} was acknowledged")
            if problem := split_state(save):
                failures.append(f"kill {i}: split state: {problem}")
            floor = max(floor, player)
            if player > MAX_LEVEL:
                last_check(a.game, data, failures)
                data, floor, players = os.path.join(root, f"player{players}"), 1, players + 1
        last_check(a.game, data, failures)
        first_whole = first_starts(a.game, root, rng, a.first_starts, failures)
    for f in failures[:20]:
        print("FAIL " + f)
    print(f"kill campaign: {a.kills} SIGKILLs (seed {a.seed}), {acknowledged} acknowledged levels checked, "
          f"{wins} wins by {players} players, {len(failures)} lost/corrupt/split, "
          f"{time.monotonic() - started:.0f} s")
    print(f"first starts: {a.first_starts} killed, {first_whole} left a whole save, the rest none")
    print(f"{a.kills - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
