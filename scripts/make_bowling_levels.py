#!/usr/bin/env python3
"""Writes assets/levels/bowling.json (the eleven bowling levels with their pins) and
assets/levels/bonus.json (the bonus levels with their spin wheels), in the level files' format.

The launch angle of each level is found by flying the thrown man's centre of mass from the catapult
point with the game's launch impulse (each of the eleven bodies gets J = 1.5 k (u.x, sin a, u.z),
k = sqrt(6.81 D)), gravity and the men's linear drag, so that it crosses the target's plane at the
target's height. Run it after changing a table:  python3 scripts/make_bowling_levels.py
(--out DIR writes DIR/levels/ instead of the game's assets/levels/, to compare with the committed files).
"""
import argparse
import json
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# The launch model, the barrier and the catapult point are the other levels' own.
from make_levels import BARRIER_Z, CATAPULT, solve_angle  # noqa: E402

PIN_RADIUS = 0.28
TARGET_HEIGHT = 1.0  # the man crosses the target plane at the pins' waists
TARGET_DEPTH = 0.3   # a third of the way into the rack


def part(center, size, color, shape="Box", collider=False, name=None, euler=None):
    p = {"shape": shape, "center": center, "size": size, "color": color}
    if collider:
        p["collider"] = True
    if name:
        p["name"] = name
    if euler:
        p["euler"] = euler
    return p


def r(v):
    return round(v, 3)


# ---- pin layouts -----------------------------------------------------------------------------------

def rack(rows, spacing, x=0.0, z=0.0):
    """A triangle of pins: row i (0 = the head pin, nearest the barrier) holds i + 1 pins."""
    spots = []
    for i in range(rows):
        for k in range(i + 1):
            spots.append([r(x + (k - i / 2.0) * spacing), r(z + i * spacing * 0.866)])
    return spots


def column(count, spacing, x=0.0, z=0.0):
    """Pins one behind the other down the lane."""
    return [[r(x), r(z + k * spacing)] for k in range(count)]


# Each level: pins' distance past the barrier, the spots, the opponents' spread.
# Difficulty grows with the number of pins, the gaps between them, how far they stand and how deep the
# rack runs; every pin stays near the line of a throw at the target, so two good throws can clear it.
# One straight throw clears the early racks; the late ones often need the second throw.
BOWLING = [
    (20.0, column(3, 0.9), (1.5, 0.5, 0.5)),
    (21.0, rack(2, 0.8), (1.5, 0.5, 0.5)),
    (22.0, rack(2, 0.8) + [[0.0, 1.45]], (2.0, 0.5, 1.0)),
    (23.0, rack(3, 0.85), (2.0, 0.6, 1.0)),
    (24.0, rack(3, 0.95) + [[0.0, 2.7]], (2.5, 0.6, 1.0)),
    (25.0, rack(4, 0.8), (2.5, 0.7, 1.5)),
    (26.0, rack(4, 0.9), (3.0, 0.7, 1.5)),
    (27.0, rack(3, 0.9) + rack(3, 0.9, z=3.0), (3.5, 0.8, 1.5)),
    (28.0, rack(4, 0.95) + [[-1.3, 3.6], [1.3, 3.6]], (3.5, 0.8, 2.0)),
    (30.0, rack(5, 0.85), (4.0, 0.9, 2.0)),
    (32.0, rack(5, 0.95) + [[-0.9, 4.6], [0.9, 4.6], [0.0, 5.4]], (4.5, 1.0, 2.5)),
]


def bowling_levels():
    levels = []
    for i, (dist, spots, spread) in enumerate(BOWLING):
        oz = BARRIER_Z + dist
        xs = [s[0] for s in spots]
        zs = [s[1] for s in spots]
        cx = (min(xs) + max(xs)) / 2.0
        # Aim low into the front third of the rack, so the man ploughs on through the rest.
        target = [r(cx), TARGET_HEIGHT, r(oz + min(zs) + TARGET_DEPTH * (max(zs) - min(zs)))]
        angle = solve_angle(target)
        depth = max(zs) + 6.0
        decor = [
            part([0, 0.006, r(oz + depth / 2 - 4)], [10, 0.01, r(depth + 8)], "#e3b778", shape="Plane", name="Lane"),
            part([0, 0.007, r(oz - 4.5)], [10, 0.01, 0.15], "#3a3f55", shape="Plane", name="FoulLine"),
            part([-5.4, 0.15, r(oz + depth / 2 - 4)], [0.8, 0.3, r(depth + 8)], "#8d99ae", name="GutterL"),
            part([5.4, 0.15, r(oz + depth / 2 - 4)], [0.8, 0.3, r(depth + 8)], "#8d99ae", name="GutterR"),
            # The pit's back wall keeps knocked pins on the lane.
            part([0, 1.2, r(oz + depth)], [12, 2.4, 0.4], "#2b2d42", collider=True, name="PitWall"),
        ]
        for k, a in enumerate((-2.0, -1.0, 0.0, 1.0, 2.0)):
            decor.append(part([a * 1.4, 0.008, r(oz - 8.0)], [0.35, 0.01, 0.6], "#7a4b2a", shape="Plane",
                              name="Arrow%d" % (k + 1)))
        levels.append({
            "name": "Bowling #%d" % (i + 1),
            "barrierZ": BARRIER_Z,
            "target": {"position": target, "maxRandom": list(spread), "angle": angle},
            "camEnd": [{"center": [0, 4, r(oz - 6.0)], "size": [22, 10, 1]}],
            "decor": decor,
            "pins": {"origin": [0.0, 0.0, r(oz)], "spots": spots},
        })
    return levels


# ---- bonus wheels ----------------------------------------------------------------------------------

COIN_COLOURS = ["#ffd23f", "#3d7bff", "#2fc95a", "#ff7b1c", "#b15cff", "#00c2c7", "#ff5a9e", "#9bd14a"]
CHEST_COLOUR = "#ff5a5f"


def sectors(rewards):
    out = []
    c = 0
    for reward in rewards:
        if reward < 1:
            out.append({"reward": reward, "color": CHEST_COLOUR})
        else:
            out.append({"reward": reward, "color": COIN_COLOURS[c % len(COIN_COLOURS)]})
            c += 1
    return out


# Each wheel: hub distance past the barrier, hub height, radius, rewards (0 or less: a chest),
# pattern of (speed in degrees per second, seconds of real time), first sector's angle.
WHEELS = [
    # Four wide sectors, a slow steady turn that eases back now and then.
    (28.0, 4.5, 4.5, [50, 100, 0, 25], [(70, 3.0), (-40, 1.5)], 45.0),
    # Six sectors, stop and go in both directions.
    (32.0, 4.5, 4.6, [20, 200, 40, 0, 60, 80], [(160, 1.4), (0, 0.7), (-160, 1.4), (0, 0.7)], 90.0),
    # Eight narrow sectors that speed up, then swing back hard.
    (28.0, 4.8, 4.8, [10, 300, 30, -1, 50, 0, 75, 150], [(40, 1.0), (120, 1.0), (260, 1.5), (120, 0.8), (-220, 1.6)],
     22.5),
    # Five sectors rocking to and fro.
    (32.0, 4.5, 4.4, [100, 15, 0, 45, 250], [(200, 0.7), (-200, 0.7)], 90.0),
]


def bonus_levels():
    levels = []
    for i, (dist, height, radius, rewards, pattern, start) in enumerate(WHEELS):
        hz = BARRIER_Z + dist
        target = [0.0, height, hz]
        levels.append({
            "name": "Bonus #%d" % (i + 1),
            "barrierZ": BARRIER_Z,
            "target": {"position": target, "maxRandom": [2, 1.5, 0], "angle": solve_angle(target)},
            # The end view circles the wheel itself (the focus, from the trigger), far enough out that
            # the whole wheel stays in view.
            "camEnd": [{"center": [0, 4, r(hz - 4.0)], "size": [14, 10, 1], "focus": [0, r(height - 4.0), 4.0],
                        "orbitRadius": 19.0}],
            "decor": [
                part([0, r(height / 2), r(hz + 1.0)], [0.6, r(height / 2), 0.6], "#3a3f55", shape="Cylinder",
                     name="Stand"),
                part([0, 0.1, r(hz + 1.0)], [3.0, 0.2, 1.6], "#3a3f55", collider=True, name="Foot"),
            ],
            "wheel": {
                "position": target,
                "radius": radius,
                "hubRadius": 0.7,
                "depth": 0.6,
                "startAngle": start,
                "mass": 60.0,
                "pieces": [2, 2],
                "backColor": "#2b2d42",
                "sectors": sectors(rewards),
                "pattern": [{"speed": s, "duration": d} for s, d in pattern],
            },
        })
    return levels


def write(folder, name, doc):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(path))


def main():
    ap = argparse.ArgumentParser(description="Writes the bowling and bonus level files.")
    ap.add_argument("--out", default=ASSETS, help="the assets folder to write into (default: the game's)")
    folder = os.path.join(ap.parse_args().out, "levels")
    os.makedirs(folder, exist_ok=True)
    write(folder, "bowling.json", {
        "_about": "The eleven bowling levels: the lane and its pins, which a man must all knock down. pinKit is how "
                  "every pin is made. Written by scripts/make_bowling_levels.py.",
        "pinKit": {"height": 1.6, "radius": PIN_RADIUS, "mass": 1.2, "centerOfMassHeight": 0.5, "friction": 0.8,
                   "bounciness": 0.1, "bodyColor": "#f4f1ea", "stripeColor": "#d7263d"},
        "levels": bowling_levels(),
    })
    write(folder, "bonus.json", {
        "_about": "The bonus levels: a reward wheel turning through its pattern; the first sector the man flies into "
                  "pays its coins, or a chest when its reward is 0 or less. Written by scripts/make_bowling_levels.py.",
        "bonus": bonus_levels(),
    })


if __name__ == "__main__":
    main()
