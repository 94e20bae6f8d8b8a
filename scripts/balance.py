#!/usr/bin/env python3
"""Balance of the race against the opponents, measured with the autoplay bot.

For each sport, many seeded runs start from a save at level 2 of that sport (a first-run save
after one won match, with the sport byte set), once with perfect shifting and steering and once
with --miss 0.5. Bonus levels and matches that left the sport are not counted. Prints a table of
how often the player wins and how each way of losing happens.

    scripts/balance.py BUILD_DIR [--matches 200]
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile

SPORTS = ["Soccer", "BasketBall", "Bowling", "SwimmingPool", "Golf"]
LEVEL_FILES = ["soccer", "basketball", "bowling", "swimming_pool", "golf"]
LEVELS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "levels")
# Where the save record keeps the sport's value (an Int32 after the enum's "value__" member), and
# the head of its first array of five booleans, the finished sports.
MODE_MARKER = b"\x07value__\x00\x08"
PROGRESS_HEAD = b"\x05\x00\x00\x00\x01"


def run(binary, data_dir, seed, matches, miss):
    cmd = [binary, "--headless", "--autoplay", "--data-dir", data_dir, "--seed", str(seed), "--matches", str(matches)]
    if miss:
        cmd += ["--miss", str(miss)]
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def base_save(binary, work):
    d = os.path.join(work, "base")
    os.makedirs(d)
    lines = run(binary, d, 5, 1, 0.0)
    if not lines or lines[0]["outcome"] != "win":
        sys.exit("could not win the first level for the base save")
    return open(os.path.join(d, "dat.sm"), "rb").read()


def with_sport(save, sport):
    """The game continues with the first unfinished sport: mark the ones before it finished."""
    at = save.index(MODE_MARKER) + len(MODE_MARKER) + 4  # after the library id
    save = save[:at] + sport.to_bytes(4, "little") + save[at + 4:]
    flags = save.index(b"\x0f", save.index(b"playerName")) 
    flags = save.index(PROGRESS_HEAD, flags) + len(PROGRESS_HEAD)
    done = bytes(1 if k < sport else 0 for k in range(5))
    return save[:flags] + done + save[flags + 5:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--matches", type=int, default=200)
    ap.add_argument("--per-run", type=int, default=9)
    args = ap.parse_args()
    binary = os.path.join(args.build, "gearfling")
    work = tempfile.mkdtemp(prefix="gf-balance-")
    try:
        save = base_save(binary, work)
        print("| sport | player | matches | player wins | opponent wins | player's man at rest | opponent 0 / 1 |")
        print("|---|---|---|---|---|---|---|")
        for sport, name in enumerate(SPORTS):
            if not os.path.exists(os.path.join(LEVELS_DIR, LEVEL_FILES[sport] + ".json")):
                print(f"| {name} | – | 0 | no levels in this build | | | |")
                continue
            for label, miss in (("perfect", 0.0), ("--miss 0.5", 0.5)):
                tally = collections.Counter()
                seed = 1
                while tally["n"] < args.matches and seed < 2000:
                    d = os.path.join(work, f"{name}-{miss}-{seed}")
                    os.makedirs(d)
                    open(os.path.join(d, "dat.sm"), "wb").write(with_sport(save, sport))
                    for line in run(binary, d, seed, args.per_run, miss):
                        if line["bonus"] or line["sport"] != name or tally["n"] >= args.matches:
                            continue
                        tally["n"] += 1
                        winner = line.get("winner")
                        if line["outcome"] == "win":
                            tally["win"] += 1
                        elif winner in ("enemy0", "enemy1"):
                            tally["enemy"] += 1
                            tally[winner] += 1
                        else:
                            tally["rest"] += 1
                    shutil.rmtree(d)
                    seed += 1
                n = tally["n"]
                if n == 0:
                    print(f"| {name} | {label} | 0 | – | – | – | – |")
                    continue
                pct = lambda k: f"{100.0 * tally[k] / n:.1f} %"
                print(f"| {name} | {label} | {n} | {pct('win')} | {pct('enemy')} | {pct('rest')} | "
                      f"{tally['enemy0']} / {tally['enemy1']} |", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
