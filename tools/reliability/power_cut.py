#!/usr/bin/env python3
"""Power-loss campaign: the powercut VFS (powercut_vfs.c, loaded with LD_PRELOAD) cuts the power
at a random write or sync, keeping on disk only what was synced, and the program ends there.

  store: snarlix-store-writer writes through the preference store's real code path (single
         writes and transactions) and acknowledges each write the store called durable. After
         each cut: integrity ok, every acknowledged write there, the transaction's keys together.
  game:  the real headless game playing (autoplay through the screens), cut the same way; after
         each cut: integrity ok, the acknowledged level there, no split state, the game starts.
  control: the store writer again, on a disk that ignores fsync: it MUST lose acknowledged
         writes, or the campaign could not see a loss.

  power_cut.py --vfs LIB --writer PATH --game PATH [--store-runs N] [--game-runs N] [--control-runs N] [--seed S]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

from common import MAX_LEVEL, events, read_save, split_state


def run_cut(cmd, vfs, after, ignore_sync=False):
    env = dict(os.environ, LD_PRELOAD=vfs, POWERCUT_AFTER=str(after))
    if ignore_sync:
        env["POWERCUT_IGNORE_FSYNC"] = "1"
    p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout


def count_ops(cmd, vfs):
    with tempfile.NamedTemporaryFile(prefix="snarlix-ops-") as f:
        env = dict(os.environ, LD_PRELOAD=vfs, POWERCUT_COUNT=f.name)
        subprocess.run(cmd, env=env, capture_output=True, timeout=300)
        return int(open(f.name).read() or 0)


def store_check(save, acked, floor):
    counter = save.get("counter", 0)
    if counter < max(acked + [floor]):
        return f"counter {counter}, but {max(acked + [floor])} was acknowledged"
    pair = counter - counter % 3
    if (save.get("pairA", 0), save.get("pairB", 0)) != (pair, pair) and counter >= 3:
        return f"counter {counter} but the pair is {save.get('pairA')}, {save.get('pairB')} (expected {pair})"
    return None


def store_campaign(a, rng, ignore_sync, runs, failures, label):
    """Runs the writer under cuts on one folder; returns (runs that lost an acknowledged write, acks)."""
    losses, acks = 0, 0
    with tempfile.TemporaryDirectory(prefix="snarlix-power-") as data:
        cmd = [a.writer, data, "20"]
        ops = count_ops(cmd, a.vfs)
        floor = 0
        for i in range(runs):
            code, out = run_cut(cmd, a.vfs, rng.randint(1, ops), ignore_sync)
            acked = [int(l.split()[1]) for l in out.splitlines() if l.startswith("ack ")]
            acks += len(acked)
            if code not in (0, 137):
                failures.append(f"{label} run {i}: the writer failed with {code}")
            verdict, save = read_save(data)
            problem = None if verdict == "ok" else f"integrity check says {verdict}"
            problem = problem or store_check(save, acked, floor)
            if problem:
                losses += 1
                if not ignore_sync:
                    failures.append(f"{label} run {i}: {problem}")
                floor = 0  # the control goes on from whatever survived
            else:
                floor = save.get("counter", 0)
    return losses, acks


def game_campaign(a, rng, failures):
    acks, players = 0, 1
    with tempfile.TemporaryDirectory(prefix="snarlix-power-game-") as root:
        data = os.path.join(root, "player0")
        cmd = lambda d, s: [a.game, "--headless", "--autoplay", "6", "--autoplay-challenges", "--data-dir", d, "--seed", str(s)]
        ops = count_ops(cmd(os.path.join(root, "count"), 1), a.vfs)
        floor = 1
        for i in range(a.game_runs):
            code, out = run_cut(cmd(data, rng.randrange(1 << 32)), a.vfs, rng.randint(1, ops))
            announced = [e["level"] for e in events(out.splitlines())
                         if e.get("event") == "level" and not e.get("challenge") and e["level"] <= MAX_LEVEL]
            acks += len(announced)
            if code not in (0, 137):
                failures.append(f"game run {i}: the game failed with {code}")
            verdict, save = read_save(data)
            if verdict != "ok":
                failures.append(f"game run {i}: integrity check says {verdict}")
                break
            player = save.get("playerLevel", 1)
            if player < max([floor] + announced):
                failures.append(f"game run {i}: player level {player}, but {max([floor] + announced)} was acknowledged")
            if problem := split_state(save):
                failures.append(f"game run {i}: split state: {problem}")
            floor = max(floor, player)
            if player > MAX_LEVEL:
                data, floor, players = os.path.join(root, f"player{players}"), 1, players + 1
        start = subprocess.run([a.game, "--headless", "--frames", "1", "--data-dir", data], capture_output=True, text=True)
        if start.returncode != 0:
            failures.append(f"the game does not start after the cuts: {start.returncode} {start.stderr[:200]}")
    return acks, ops


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vfs", required=True)
    ap.add_argument("--writer", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--store-runs", type=int, default=200)
    ap.add_argument("--game-runs", type=int, default=30)
    ap.add_argument("--control-runs", type=int, default=30)
    ap.add_argument("--seed", type=int, default=17)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    failures = []
    t0 = time.monotonic()
    lost, acks = store_campaign(a, rng, False, a.store_runs, failures, "store")
    print(f"power cuts, store: {a.store_runs} cuts, {acks} acknowledged writes, {lost} runs lost one "
          f"({time.monotonic() - t0:.0f} s)")
    t1 = time.monotonic()
    game_acks, game_ops = game_campaign(a, rng, failures)
    print(f"power cuts, game: {a.game_runs} cuts (at op 1..{game_ops}), {game_acks} acknowledged levels, "
          f"{sum(1 for f in failures if f.startswith('game'))} lost/corrupt/split ({time.monotonic() - t1:.0f} s)")
    control_lost, control_acks = store_campaign(a, rng, True, a.control_runs, failures, "control")
    print(f"power cuts, control (fsync ignored): {a.control_runs} cuts, {control_lost} lost acknowledged writes "
          f"(must be > 0)")
    if control_lost == 0:
        failures.append("control: a disk that ignores fsync lost nothing, so the campaign cannot see a loss")
    for f in failures[:20]:
        print("FAIL " + f)
    total = a.store_runs + a.game_runs + 1
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
