"""Shared pieces of the reliability campaigns: running the real game, reading its save."""
import json
import os
import shutil
import sqlite3
import subprocess
import tempfile


def read_save(data_dir):
    """The save as the next start would see it: integrity verdict and every key. Read from a copy
    (with its WAL), so the check never changes the file the game opens next."""
    src = os.path.join(data_dir, "prefs.db")
    if not os.path.exists(src):
        return "ok", {}
    with tempfile.TemporaryDirectory(prefix="snarlix-save-") as tmp:
        for suffix in ("", "-wal"):
            if os.path.exists(src + suffix):
                shutil.copy(src + suffix, os.path.join(tmp, "prefs.db" + suffix))
        db = sqlite3.connect(os.path.join(tmp, "prefs.db"))
        try:
            verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
            tables = db.execute("SELECT name FROM sqlite_schema WHERE type = 'table'").fetchall()
            # A file whose creation never committed is empty, and the game starts it afresh.
            if verdict == "ok" and not tables and db.execute("PRAGMA application_id").fetchone()[0] == 0:
                return "ok", {}
            rows = dict(db.execute("SELECT key, value FROM prefs").fetchall()) if verdict == "ok" else {}
        except sqlite3.DatabaseError as e:
            verdict, rows = str(e), {}
        finally:
            db.close()
    return verdict, rows


MAX_LEVEL = 80         # the level table; past it the game picks random levels
RANDOM_LEVEL_FLOOR = 15


def split_state(save):
    """What is inconsistent between the level counters and the challenge states, or None. A win
    moves both counters in one step (until the table ends, then currLevel is a random level);
    every tenth player level opens its challenge (1 to 14), and no other challenge key exists."""
    cur, player = save.get("currLevel", 1), save.get("playerLevel", 1)
    if not isinstance(cur, int) or not isinstance(player, int):
        return f"counters of the wrong kind: currLevel {cur!r}, playerLevel {player!r}"
    if player <= MAX_LEVEL and cur != player:
        return f"currLevel {cur} and playerLevel {player} moved apart"
    if player > MAX_LEVEL and not RANDOM_LEVEL_FLOOR <= cur <= MAX_LEVEL + 1:
        return f"playerLevel {player} past the table but currLevel {cur}"
    for n in range(1, min(14, player // 10) + 1):
        if save.get(f"challengeLevelState{n}", 0) == 0:
            return f"playerLevel {player} but challenge {n} still locked"
    extra = [k for k in save if k.startswith("challengeLevelState") and not 1 <= int(k[19:] or 0) <= 14]
    if extra:
        return f"challenge keys past the 14 challenges: {extra}"
    return None


def events(lines):
    for line in lines:
        line = line.strip()
        if line.startswith("{"):
            try:
                yield json.loads(line)
            except ValueError:
                pass


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def live_in_group(pgid):
    """Processes of the group that are alive (not zombies)."""
    out = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        rest = stat[stat.rfind(")") + 2:].split()
        if int(rest[2]) == pgid and rest[0] not in "ZX":
            out.append(int(pid))
    return out


def start(game, args, **kw):
    return subprocess.Popen([game] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
