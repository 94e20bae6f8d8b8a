#!/usr/bin/env python3
"""Writes the level files under assets/levels/ from the layout tables below.

The launch angle of each level is found here by flying the thrown man's centre of mass from the
catapult point with the game's launch impulse (each of the eleven bodies gets J = 1.5 k (u.x, sin a, u.z),
k = sqrt(6.81 D)), gravity and the men's linear drag, so that it crosses the target's plane at the
target's height. Run it after changing a table:  python3 scripts/make_levels.py
(--out DIR writes DIR/levels/ instead of the game's assets/levels/, to compare with the committed files).
"""
import argparse
import json
import math
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

BARRIER_Z = 100.0
CATAPULT = (0.0, 1.9, BARRIER_Z - 2.6)   # the catapult point of a car stopped at the barrier
MAN_BODIES = 11
MAN_MASS = 10.6                           # the eleven bodies of assets/men.json
MAN_DRAG = 0.05
GRAVITY = 9.81
STEP = 0.02


def launch_velocity(start, end, angle):
    d = [end[i] - start[i] for i in range(3)]
    dist = math.sqrt(sum(c * c for c in d))
    u = [c / dist for c in d] if dist > 0 else [0.0, 0.0, 0.0]
    k = math.sqrt(6.81 * dist)
    s = math.sin(angle * math.pi / 180.0)
    j = (1.5 * k * u[0], 1.5 * k * s, 1.5 * k * u[2])
    f = MAN_BODIES / MAN_MASS
    return [f * c for c in j]


def fly(start, velocity, plane_z, max_time=8.0):
    """Height and x where the centre of mass crosses z = plane_z (None when it never does)."""
    p = list(start)
    v = list(velocity)
    t = 0.0
    while t < max_time:
        v[1] -= GRAVITY * STEP
        v = [c / (1.0 + MAN_DRAG * STEP) for c in v]
        q = [p[i] + v[i] * STEP for i in range(3)]
        if q[2] >= plane_z > p[2] or (p[2] == plane_z):
            a = (plane_z - p[2]) / (q[2] - p[2]) if q[2] != p[2] else 0.0
            return p[1] + (q[1] - p[1]) * a, p[0] + (q[0] - p[0]) * a, t
        p = q
        t += STEP
    return None


WATER_REACH = 0.35   # the lowest limb of a man flying flat hangs about this far below his centre


def fly_skipping(start, velocity, plane_z, water, max_time=8.0):
    """As fly(), with the man skipping off the water by the game's rule: at the first touch he bounces
    (vy' = -vy / 1.1, vz' = vz / 1.25) when vy' > 3 and vz' > 15. Also returns how often he skipped;
    a touch that fails the rule ends the throw (None)."""
    z0, z1, top = water
    p = list(start)
    v = list(velocity)
    t = 0.0
    skips = 0
    touching = False
    while t < max_time:
        v[1] -= GRAVITY * STEP
        v = [c / (1.0 + MAN_DRAG * STEP) for c in v]
        q = [p[i] + v[i] * STEP for i in range(3)]
        if q[2] >= plane_z > p[2]:
            a = (plane_z - p[2]) / (q[2] - p[2])
            return p[1] + (q[1] - p[1]) * a, p[0] + (q[0] - p[0]) * a, skips
        in_water = z0 <= q[2] <= z1 and q[1] - WATER_REACH <= top
        if in_water and not touching:
            vy, vz = v[1] / -1.1, v[2] / 1.25
            if not (vy > 3 and vz > 15):
                return None
            v = [v[0], vy, vz]
            skips += 1
        touching = in_water
        p = q
        t += STEP
    return None


def solve_skip_angle(target, water, start=CATAPULT, tolerance=0.35):
    """The middle of the widest run of angles whose throw skips once and crosses the target's plane
    within `tolerance` of its height."""
    runs, run = [], []
    a = 1.0
    while a < 40.0:
        hit = fly_skipping(start, launch_velocity(start, target, a), target[2], water)
        if hit and hit[2] == 1 and abs(hit[0] - target[1]) <= tolerance:
            run.append(a)
        elif run:
            runs.append(run)
            run = []
        a += 0.02
    if run:
        runs.append(run)
    if not runs:
        raise SystemExit("no skipping throw reaches %r" % (target,))
    best = max(runs, key=len)
    return round((best[0] + best[-1]) / 2, 2)


def solve_angle(target, start=CATAPULT):
    lo, hi = 0.5, 85.0
    for _ in range(60):
        mid = (lo + hi) / 2
        hit = fly(start, launch_velocity(start, target, mid), target[2])
        if hit is None or hit[0] > target[1]:
            hi = mid
        else:
            lo = mid
    return round((lo + hi) / 2, 2)


def miss_from_lanes(target, angle):
    """How far the centre of mass passes from the target when thrown from the side lanes."""
    worst = 0.0
    for x in (-4.0, 4.0):
        start = (x, CATAPULT[1], CATAPULT[2])
        y, px, _ = fly(start, launch_velocity(start, target, angle), target[2])
        worst = max(worst, math.hypot(y - target[1], px - target[0]))
    return round(worst, 2)


def col(hex_colour):
    return hex_colour


# ---- shared pieces ----------------------------------------------------------------------------------

def box(center, size, color, collider=False, name=None, shape="Box", euler=None, layer=0, bounciness=None, unlit=False):
    part = {"shape": shape, "center": center, "size": size, "color": color}
    if unlit:
        part["unlit"] = True
    if collider:
        part["collider"] = True
    if name:
        part["name"] = name
    if euler:
        part["euler"] = euler
    if layer:
        part["layer"] = layer
    if bounciness is not None:
        part["bounciness"] = bounciness
    return part


def common():
    bz = BARRIER_Z
    road_len = bz + 8 + 40
    ground = [
        box([0, -0.25, road_len / 2 - 40], [15, 0.5, road_len], "#5b6275", collider=True, name="Road"),
        box([-34, -0.26, 80], [53, 0.5, 300], "#8fdc5a", collider=True, name="VergeL"),
        box([34, -0.26, 80], [53, 0.5, 300], "#8fdc5a", collider=True, name="VergeR"),
    ]
    # Lane markings: dashed white lines between the lanes, a red-and-white start line.
    for x in (-2.0, 2.0):
        z = -30.0
        while z < bz - 2:
            ground.append(box([x, 0.005, z + 1.5], [0.18, 0.01, 3.0], "#ffffff", shape="Plane"))
            z += 6.0
    for x in (-7.3, 7.3):
        ground.append(box([x, 0.005, (road_len / 2) - 40], [0.25, 0.01, road_len], "#ffd23f", shape="Plane"))
    for i in range(8):
        ground.append(box([-7 + i * 2 + 1, 0.006, bz], [2, 0.01, 0.8], "#ff4b4b" if i % 2 == 0 else "#ffffff", shape="Plane"))
    # Trees along the verges, a little colour on the way.
    for i, z in enumerate(range(-20, int(bz), 16)):
        for side in (-1, 1):
            x = side * (11 + (i * 7 + (3 if side > 0 else 0)) % 9)
            ground.append(box([x, 1.2, z], [0.5, 1.2, 0.5], "#8a5a3b", shape="Cylinder"))
            ground.append(box([x, 3.3, z], [2.6, 2.6, 2.6], "#3fbf5f" if i % 2 else "#5fd17a", shape="Sphere"))
    # A few clouds far ahead, drawn flat white so the haze does not wash them out.
    clouds = []
    for i, (x, y, z, w) in enumerate([(-90, 58, 330, 1.0), (-25, 72, 420, 1.3), (40, 52, 300, 0.9),
                                      (105, 66, 390, 1.2), (-150, 48, 260, 0.8)]):
        for j, (dx, dy, s) in enumerate([(0, 0, 16), (13, -3, 11), (-12, -4, 10)]):
            clouds.append(box([x + dx * w, y + dy * w, z + j], [s * w * 1.6, s * w * 0.8, s * w], "#ffffff",
                              shape="Sphere", name="Cloud", unlit=True))
    ground += clouds
    center_planes = [
        box([0, -0.25, bz + 8 + 80], [120, 0.5, 160], "#7fd957", collider=True, name="Field"),
    ]
    for i in range(8):
        center_planes.append(box([0, 0.004, bz + 14 + i * 18], [120, 0.01, 9], "#74cc4e", shape="Plane"))

    kits = {
        "barrier": {"parts": [
            # Striped posts at the road's edges mark the barrier line; nothing hangs over the lanes,
            # where the men fly.
            box([-7.8, 0.6, 0.0], [0.5, 0.6, 0.5], "#ff5a5f", shape="Cylinder", name="PostL"),
            box([-7.8, 1.5, 0.0], [0.5, 0.3, 0.5], "#ffffff", shape="Cylinder"),
            box([-7.8, 2.1, 0.0], [0.7, 0.7, 0.7], "#ff5a5f", shape="Sphere"),
            box([7.8, 0.6, 0.0], [0.5, 0.6, 0.5], "#ff5a5f", shape="Cylinder", name="PostR"),
            box([7.8, 1.5, 0.0], [0.5, 0.3, 0.5], "#ffffff", shape="Cylinder"),
            box([7.8, 2.1, 0.0], [0.7, 0.7, 0.7], "#ff5a5f", shape="Sphere"),
            # The kerb at the end of the braking bed holds the last slow metres of a car.
            box([0, 0.45, 8.6], [15, 0.9, 0.6], "#ff9f1c", collider=True, name="Kerb"),
            box([0, 0.006, 4.3], [14.6, 0.01, 8.0], "#c7a27a", shape="Plane", name="BrakingSand"),
        ]},
        "cone": {"parts": [
            box([0, 0.4, 0], [0.55, 0.8, 0.55], "#ff7b1c", shape="Cone"),
            box([0, 0.45, 0], [0.42, 0.12, 0.42], "#ffffff", shape="Cylinder"),
        ]},
        "soccerGoal": {"parts": [
            box([-4.3, 2.1, 0.2], [0.3, 2.1, 0.3], "#ffffff", shape="Cylinder", collider=True, name="PostL"),
            box([4.3, 2.1, 0.2], [0.3, 2.1, 0.3], "#ffffff", shape="Cylinder", collider=True, name="PostR"),
            box([0, 4.25, 0.2], [8.9, 0.3, 0.3], "#ffffff", collider=True, name="Crossbar"),
            box([0, 2.1, 2.6], [8.6, 4.2, 0.08], "#e9f3ff", collider=True, name="Net"),
            box([-4.3, 2.1, 1.4], [0.08, 4.2, 2.4], "#e9f3ff", name="NetL"),
            box([4.3, 2.1, 1.4], [0.08, 4.2, 2.4], "#e9f3ff", name="NetR"),
            box([0, 4.2, 1.4], [8.6, 0.08, 2.4], "#e9f3ff", name="NetTop"),
        ]},
        "wideGoal": {"parts": [
            box([-7.3, 2.1, 0.2], [0.3, 2.1, 0.3], "#ffffff", shape="Cylinder", collider=True, name="PostL"),
            box([7.3, 2.1, 0.2], [0.3, 2.1, 0.3], "#ffffff", shape="Cylinder", collider=True, name="PostR"),
            box([0, 4.25, 0.2], [14.9, 0.3, 0.3], "#ffffff", collider=True, name="Crossbar"),
            box([0, 2.1, 2.6], [14.6, 4.2, 0.08], "#e9f3ff", collider=True, name="Net"),
        ]},
        "hoop": {"parts": [
            box([0, 3.2, 2.2], [0.35, 3.2, 0.35], "#3a3f55", shape="Cylinder", collider=True, name="Pole"),
            box([0, 6.0, 1.4], [0.3, 0.3, 1.6], "#3a3f55", name="Arm"),
            box([0, 6.2, 0.75], [3.2, 2.0, 0.12], "#ffffff", collider=True, name="Backboard"),
            box([0, 5.8, 0.68], [1.2, 0.9, 0.04], "#ff5a5f", name="BoardSquare"),
            box([0, 5.0, -0.3], [2.4, 2.4, 2.4], "#ff7b1c", shape="Torus", name="Rim"),
        ]},
        "hoopRack": {"parts": [
            box([0, 3.2, 2.2], [0.35, 3.2, 0.35], "#3a3f55", shape="Cylinder", collider=True, name="Pole"),
            box([0, 6.2, 0.75], [7.4, 2.0, 0.12], "#ffffff", collider=True, name="Backboard"),
            box([-2.4, 5.0, -0.3], [2.0, 2.0, 2.0], "#ff7b1c", shape="Torus", name="RimL"),
            box([0, 5.0, -0.3], [2.0, 2.0, 2.0], "#ff7b1c", shape="Torus", name="RimM"),
            box([2.4, 5.0, -0.3], [2.0, 2.0, 2.0], "#ff7b1c", shape="Torus", name="RimR"),
        ]},
        "poolBoard": {"parts": [
            box([0, -0.1, 0.8], [6.4, 0.5, 2.2], "#ffffff", collider=True, name="Float"),
            box([-3.0, 2.0, 0.6], [0.25, 2.0, 0.25], "#ff5a5f", shape="Cylinder", name="PoleL"),
            box([3.0, 2.0, 0.6], [0.25, 2.0, 0.25], "#ff5a5f", shape="Cylinder", name="PoleR"),
            box([0, 2.0, 1.2], [6.0, 4.0, 0.1], "#d6f0ff", collider=True, name="Backdrop"),
        ]},
        "golfHole": {"parts": [
            box([0, 0.01, 0], [9, 0.02, 9], "#5fd16a", shape="Cylinder", name="Green"),
            box([0, 0.02, 0], [1.4, 0.02, 1.4], "#263238", shape="Cylinder", name="Cup"),
            box([0.5, 2.2, 0.5], [0.08, 2.2, 0.08], "#ffffff", shape="Cylinder", name="FlagPole"),
            box([0.95, 3.9, 0.5], [0.9, 0.6, 0.04], "#ff3b5c", name="Flag"),
        ]},
        "goalkeeper": {"parts": [
            box([0, 1.0, 0], [1.2, 2.0, 0.6], "#2e86de", collider=True, name="Body"),
            box([0, 2.35, 0], [0.7, 0.7, 0.7], "#e8b48a", shape="Sphere", collider=True, name="Head"),
            box([-0.75, 1.9, 0], [0.3, 1.2, 0.3], "#ffd23f", collider=True, name="HandL"),
            box([0.75, 1.9, 0], [0.3, 1.2, 0.3], "#ffd23f", collider=True, name="HandR"),
        ]},
        "defender": {"parts": [
            box([0, 1.3, 0], [1.1, 2.6, 0.6], "#9b59b6", collider=True, name="Body"),
            box([0, 2.95, 0], [0.7, 0.7, 0.7], "#c68642", shape="Sphere", collider=True, name="Head"),
            box([-0.7, 2.6, 0], [0.28, 1.3, 0.28], "#ffffff", collider=True, name="HandL"),
            box([0.7, 2.6, 0], [0.28, 1.3, 0.28], "#ffffff", collider=True, name="HandR"),
        ]},
        "lifeguard": {"parts": [
            box([0, 1.0, 0], [1.8, 0.5, 1.8], "#ff5a5f", shape="Torus", name="Ring"),
            box([0, 1.0, 0], [1.0, 1.6, 0.6], "#ffd23f", collider=True, name="Body"),
            box([0, 2.1, 0], [0.6, 0.6, 0.6], "#e8b48a", shape="Sphere", collider=True, name="Head"),
            box([-0.65, 1.6, 0], [0.26, 1.1, 0.26], "#e8b48a", collider=True, name="HandL"),
            box([0.65, 1.6, 0], [0.26, 1.1, 0.26], "#e8b48a", collider=True, name="HandR"),
        ]},
    }
    bonus = []
    for i, (colours, z) in enumerate([(["#ff5a5f", "#ffd23f", "#2fc95a", "#3d7bff"], 28.0),
                                      (["#9b59b6", "#ff9f1c", "#1abc9c", "#ff3b5c"], 32.0)]):
        decor = [box([0, 4.5, bz + z + 0.6], [9.5, 0.4, 9.5], "#ffffff", shape="Cylinder", euler=[90, 0, 0],
                     collider=True, name="WheelBack")]
        for k, c in enumerate(colours):
            a = k * math.pi / 2 + math.pi / 4
            decor.append(box([round(2.2 * math.cos(a), 3), round(4.5 + 2.2 * math.sin(a), 3), bz + z + 0.3],
                             [3.2, 0.2, 3.2], c, shape="Cylinder", euler=[90, 0, 0], name="Sector"))
        decor.append(box([0, 4.5, bz + z], [1.0, 0.3, 1.0], "#ffffff", shape="Cylinder", euler=[90, 0, 0], name="Hub"))
        decor.append(box([0, 2.0, bz + z + 1.2], [0.5, 2.0, 0.5], "#3a3f55", shape="Cylinder", name="Stand"))
        target = [0.0, 4.5, bz + z]
        angle = solve_angle(target)
        bonus.append({"name": "Bonus #%d" % (i + 1), "barrierZ": bz,
                      "target": {"position": target, "maxRandom": [2, 1.5, 0], "angle": angle},
                      "camEnd": [{"center": [0, 4, bz + z - 4], "size": [14, 10, 1]}],
                      "decor": decor})
    # Stands with fans down both sides of every sports ground, around the target; the fans cheer a goal.
    stands = {"sideX": 17.0, "fromTarget": -26.0, "toTarget": 6.0, "rows": 3, "rowDepth": 1.4, "rowRise": 0.7,
              "fanRows": 2, "fanSpacing": 1.9, "seatColor": "#4a5a86", "stepColor": "#c9d2e3",
              "shirts": {"colors": ["#ff4d6d", "#ffd23f", "#3ddc97", "#3d7bff", "#ff9f1c", "#b45cff", "#ffffff"]},
              "skins": {"colors": ["#e8b48a", "#c68642", "#8d5524", "#f1c27d"]}}
    return {
        "_about": "Shared by every level: the track under World (the centre planes are the field beyond the "
                  "barrier, hidden for the pool), the barrier with a STOP trigger per lane and the braking bed, "
                  "kits of primitive parts the levels place, and the bonus levels (a plain wheel target until the "
                  "spin wheel exists). Written by scripts/make_levels.py.",
        "track": {"ground": ground, "centerPlanes": center_planes},
        "barrier": {"lanes": [-4, 0, 4], "stopSize": [3.6, 3.0, 1.0], "stopperLength": 8.2, "stopperWidth": 14.6,
                    "brake": 8.0, "kit": "barrier"},
        "kits": kits,
        "stands": stands,
        "bonus": bonus,
    }


# ---- the sports --------------------------------------------------------------------------------------

# The spread of the tables grows once more with the level number, so later levels lean on steering.
SPREAD_GROWTH = 0.12


def level(name, target_pos, spread, goals, **extra):
    angle = extra.pop("skipAngle", None) or solve_angle(target_pos)
    n = int(name.split("#")[1])
    spread = [round(c * (1.0 + SPREAD_GROWTH * (n - 1)), 2) for c in spread]
    out = {"name": name, "barrierZ": BARRIER_Z,
           "target": {"position": [round(c, 3) for c in target_pos], "maxRandom": spread, "angle": angle},
           "goals": goals}
    out.update(extra)
    out["_laneMiss"] = miss_from_lanes(target_pos, angle)
    return out


def mark(pos, size, grid, color):
    return {"position": pos, "size": size, "grid": grid, "color": color}


SOCCER_COLOURS = ["#ffd23f", "#ff5a5f", "#3d7bff", "#2fc95a", "#ff9f1c"]


def soccer():
    # (distance from barrier, marks [(x, y, w, h)], moving (amplitude, time) or None, keeper (amplitude, time) or None,
    #  allMarks, spread, wide goal)
    table = [
        (24, [(0, 2.05, 8.0, 3.9)], None, None, False, [2.5, 1.0, 0], False),
        (27, [(0, 2.0, 7.4, 3.6)], None, None, False, [3.0, 1.2, 0], False),
        (30, [(-1.95, 2.0, 3.7, 3.5), (1.95, 2.0, 3.7, 3.5)], None, None, False, [3.5, 1.4, 1], False),
        (32, [(0, 2.9, 7.6, 2.2)], None, (3.0, 3.0), False, [3.5, 1.4, 1], False),
        (34, [(-2.4, 2.0, 4.8, 3.6), (2.4, 2.0, 4.8, 3.6), (0, 2.0, 0.1, 0.1)][:2], (2.0, 3.2), None, False,
         [4.0, 1.5, 1], True),
        (36, [(-2.9, 3.0, 2.4, 1.8), (2.9, 3.0, 2.4, 1.8), (0, 3.0, 3.4, 1.8), (0, 1.1, 7.6, 1.6)], None, None, True,
         [4.0, 1.6, 1.5], False),
        (38, [(0, 3.05, 7.6, 1.9), (-2.8, 1.2, 2.0, 1.6), (2.8, 1.2, 2.0, 1.6)], None, (3.2, 2.6), False,
         [4.5, 1.6, 1.5], False),
        (40, [(-3.6, 3.0, 3.6, 1.5), (0, 3.0, 3.6, 1.5), (3.6, 3.0, 3.6, 1.5)], (2.6, 2.6), None, False,
         [4.5, 1.8, 2], True),
        (43, [(-3.6, 3.1, 3.6, 1.3), (0, 3.1, 3.6, 1.3), (3.6, 3.1, 3.6, 1.3)], (2.8, 2.4), (3.0, 2.2), False,
         [5.0, 1.8, 2], True),
        (46, [(-4.2, 3.2, 2.8, 1.2), (-1.4, 3.2, 2.8, 1.2), (1.4, 3.2, 2.8, 1.2), (4.2, 3.2, 2.8, 1.2)],
         (2.8, 2.0), (3.2, 2.0), True, [5.5, 2.0, 2], True),
        (50, [(-4.2, 3.3, 2.8, 1.0), (-1.4, 3.3, 2.8, 1.0), (1.4, 3.3, 2.8, 1.0), (4.2, 3.3, 2.8, 1.0)],
         (3.0, 1.8), (3.4, 1.8), False, [6.0, 2.0, 2.5], True),
    ]
    levels = []
    for n, (dist, marks, moving, keeper, all_marks, spread, wide) in enumerate(table, 1):
        gz = BARRIER_Z + dist
        aim_y = marks[0][1] if len(marks) == 1 else max(m[1] for m in marks)
        if len(marks) > 1 and not moving and not any(abs(m[0]) < 0.5 for m in marks):
            aim_x = marks[0][0]
        else:
            aim_x = 0.0
        goal = {"kit": "wideGoal" if wide else "soccerGoal", "position": [0, 0, gz], "allMarks": all_marks,
                "marks": [mark([x, y, 0.2], [w, h, 0.3], [max(1, round(w / 1.2)), max(1, round(h / 1.2))],
                               SOCCER_COLOURS[i % len(SOCCER_COLOURS)]) for i, (x, y, w, h) in enumerate(marks)]}
        if moving:
            goal.update({"isMoving": True, "arriveTime": moving[1], "startPoint": [-moving[0], 0, 0],
                         "endPoint": [moving[0], 0, 0]})
        extra = {"camEnd": [{"center": [0, 4, gz - 5], "size": [22, 10, 1]}]}
        if keeper:
            # The keeper guards the low half; a perfect shot goes in above him.
            extra["goalkeepers"] = [{"position": [0, 0, gz - 1.6], "arriveTime": keeper[1], "speedHands": 1.5,
                                     "startPoint": [-keeper[0], 0, 0], "endPoint": [keeper[0], 0, 0],
                                     "kit": "goalkeeper"}]
        extra["props"] = [{"kit": "cone", "position": [[-4, 0, 4][(n + i) % 3], 0, 35 + 9 * i]} for i in range(n % 3)]
        extra["decor"] = [box([0, 0.006, gz - 11], [20, 0.01, 0.2], "#ffffff", shape="Plane", name="PenaltyLine"),
                          box([-10, 0.006, gz - 5.5], [0.2, 0.01, 11], "#ffffff", shape="Plane"),
                          box([10, 0.006, gz - 5.5], [0.2, 0.01, 11], "#ffffff", shape="Plane"),
                          # The goal area, the penalty spot and the goal line.
                          box([0, 0.006, gz - 4.5], [11, 0.01, 0.2], "#ffffff", shape="Plane", name="GoalArea"),
                          box([-5.5, 0.006, gz - 2.25], [0.2, 0.01, 4.5], "#ffffff", shape="Plane"),
                          box([5.5, 0.006, gz - 2.25], [0.2, 0.01, 4.5], "#ffffff", shape="Plane"),
                          box([0, 0.006, gz + 0.05], [30, 0.01, 0.2], "#ffffff", shape="Plane", name="GoalLine"),
                          box([0, 0.007, gz - 8], [0.5, 0.005, 0.5], "#ffffff", shape="Cylinder", name="PenaltySpot")]
        levels.append(level("Soccer #%d" % n, (aim_x, aim_y, gz + 0.2), spread, [goal], **extra))
    return levels


def basketball():
    # (distance, hoop height, mark size (w, h, d), moving (amplitude, time) or None, defender, spread)
    table = [
        (20, 4.2, (3.0, 1.4, 3.0), None, False, [2.0, 1.0, 0]),
        (23, 4.4, (2.8, 1.3, 2.8), None, False, [2.5, 1.0, 0]),
        (26, 4.6, (2.6, 1.2, 2.6), None, False, [2.5, 1.2, 1]),
        (28, 4.8, (2.4, 1.2, 2.4), None, True, [3.0, 1.2, 1]),
        (30, 5.0, (2.3, 1.1, 2.3), None, True, [3.0, 1.4, 1.5]),
        (32, 5.0, (2.3, 1.1, 2.3), (1.2, 3.0), False, [3.5, 1.4, 1.5]),
        (34, 5.2, (1.8, 0.8, 1.8), None, True, [3.5, 1.5, 2]),
        (36, 5.2, (2.2, 0.8, 1.8), (2.0, 2.8), False, [4.0, 1.5, 2]),
        (38, 5.4, (2.2, 0.8, 1.6), (2.2, 2.4), True, [4.0, 1.6, 2]),
        (41, 5.5, (2.2, 0.7, 1.5), (2.2, 2.0), True, [4.5, 1.8, 2.5]),
        (44, 5.6, (2.2, 0.7, 1.4), (2.4, 1.8), True, [5.0, 2.0, 2.5]),
    ]
    levels = []
    for n, (dist, height, size, moving, defender, spread) in enumerate(table, 1):
        gz = BARRIER_Z + dist
        w, h, d = size
        if moving:
            # A rack of three hoops, so some basket is always under the aim point.
            marks = [mark([x, height - 1.0, -0.3], [w, h, d], [2, 1], "#ff9f1c") for x in (-2.4, 0.0, 2.4)]
            kit = "hoopRack"
        else:
            marks = [mark([0, height - 1.0, -0.3], [w, h, d], [2, 1], "#ff9f1c")]
            kit = "hoop"
        # The kit is drawn for a rim at 5.0; lift or lower it with the goal.
        goal = {"kit": kit, "position": [0, height - 5.0, gz], "allMarks": bool(moving), "marks": marks}
        for m in goal["marks"]:
            m["position"][1] = 5.0 - h / 2 + 0.2
        if moving:
            goal.update({"isMoving": True, "arriveTime": moving[1], "startPoint": [-moving[0], 0, 0],
                         "endPoint": [moving[0], 0, 0]})
        aim = (0.0, height - 5.0 + 5.0 - h / 2 + 0.2, gz - 0.3)
        extra = {"camEnd": [{"center": [0, 5, gz - 6], "size": [20, 12, 1]}]}
        if defender:
            extra["goalkeepers"] = [{"position": [0, 0, gz - 3.0], "arriveTime": 2.6, "speedHands": 2.0,
                                     "startPoint": [-2.5, 0, 0], "endPoint": [2.5, 0, 0], "kit": "defender"}]
        # A wooden court over the field: its lines, the three-point arc round the hoop, the paint.
        extra["decor"] = [box([0, 0.012, gz - 8], [20, 0.01, 30], "#d9a066", shape="Plane", name="Court"),
                          box([0, 0.0135, gz - 0.3], [13.4, 0.001, 13.4], "#ffffff", shape="Cylinder", name="ArcLine"),
                          box([0, 0.0155, gz - 0.3], [13.0, 0.001, 13.0], "#d9a066", shape="Cylinder", name="Arc"),
                          box([0, 0.018, gz - 2], [9, 0.01, 7], "#ff9f5a", shape="Plane", name="Paint"),
                          box([0, 0.019, gz - 5.5], [9, 0.01, 0.2], "#ffffff", shape="Plane", name="FreeThrow"),
                          box([-10, 0.014, gz - 8], [0.2, 0.01, 30], "#ffffff", shape="Plane", name="Sideline"),
                          box([10, 0.014, gz - 8], [0.2, 0.01, 30], "#ffffff", shape="Plane", name="Sideline"),
                          box([0, 0.014, gz + 6.9], [20, 0.01, 0.2], "#ffffff", shape="Plane", name="Baseline")]
        extra["props"] = [{"kit": "cone", "position": [[-4, 0, 4][(n + i) % 3], 0, 40 + 11 * i]} for i in range(n % 2 + 1)]
        levels.append(level("BasketBall #%d" % n, aim, spread, [goal], **extra))
    return levels


def swimming_pool():
    # (distance, board height, mark (w, h), moving (amplitude, time) or None, lifeguard, spread, skip)
    # From level 7 the perfect throw skips once on the water before it reaches the board.
    table = [
        (24, 2.2, (6.0, 3.6), None, False, [2.5, 1.0, 0], False),
        (27, 2.2, (5.6, 3.4), None, False, [3.0, 1.2, 0], False),
        (30, 2.2, (5.2, 3.2), None, False, [3.0, 1.2, 1], False),
        (33, 2.4, (5.0, 3.0), None, True, [3.5, 1.4, 1], False),
        (36, 2.4, (4.6, 2.8), (1.2, 3.0), False, [3.5, 1.4, 1.5], False),
        (39, 2.6, (4.4, 2.6), None, True, [4.0, 1.5, 2], False),
        (42, 1.6, (5.0, 2.8), None, False, [4.0, 1.6, 2], True),
        (45, 1.6, (4.8, 2.6), (1.2, 2.6), False, [4.5, 1.6, 2], True),
        (48, 1.7, (4.6, 2.6), None, True, [4.5, 1.8, 2.5], True),
        (52, 1.7, (5.0, 2.4), (1.2, 2.2), True, [5.0, 1.8, 2.5], True),
        (56, 1.8, (4.4, 2.4), (1.5, 2.0), True, [5.5, 2.0, 3], True),
    ]
    levels = []
    for n, (dist, height, size, moving, guard, spread, skip) in enumerate(table, 1):
        gz = BARRIER_Z + dist
        w, h = size
        pool_start, pool_end = BARRIER_Z + 10, BARRIER_Z + dist + 14
        pool_len = pool_end - pool_start
        pool_mid = (pool_start + pool_end) / 2
        goal = {"kit": "poolBoard", "position": [0, 0, gz], "allMarks": False,
                "marks": [mark([0, height, 0.4], [w, h, 0.3], [3, 2], "#ff5a5f")]}
        if moving:
            goal.update({"isMoving": True, "arriveTime": moving[1], "startPoint": [-moving[0], 0, 0],
                         "endPoint": [moving[0], 0, 0]})
        extra = {
            "hideCenterPlanes": True,
            "water": [{"center": [0, -1.4, pool_mid], "size": [30, 2.2, pool_len], "color": "#3ec5ff"}],
            "camEnd": [{"center": [0, 4, gz - 6], "size": [22, 10, 1]}],
            "decor": [
                # The deck around the pool and the pool's tiled floor and walls.
                box([0, -0.25, BARRIER_Z + 9], [120, 0.5, 2], "#f4e3c1", collider=True, name="Deck"),
                box([0, -0.25, pool_end + 40], [120, 0.5, 80], "#f4e3c1", collider=True, name="DeckFar"),
                box([-38, -0.25, pool_mid], [46, 0.5, pool_len], "#f4e3c1", collider=True, name="DeckL"),
                box([38, -0.25, pool_mid], [46, 0.5, pool_len], "#f4e3c1", collider=True, name="DeckR"),
                box([0, -2.75, pool_mid], [30, 0.5, pool_len], "#9fe3ff", collider=True, name="PoolFloor"),
                box([-15.15, -1.3, pool_mid], [0.3, 2.6, pool_len], "#ffffff", collider=True, name="PoolWallL"),
                box([15.15, -1.3, pool_mid], [0.3, 2.6, pool_len], "#ffffff", collider=True, name="PoolWallR"),
            ] + [box([x, -0.48, pool_mid], [0.25, 0.02, pool_len], "#ffffff", shape="Plane", name="LaneRope")
                 for x in (-9, -4.5, 0, 4.5, 9)],
        }
        if guard:
            extra["goalkeepers"] = [{"position": [0, -1.1, gz - 2.5], "arriveTime": 2.8, "speedHands": 1.2,
                                     "startPoint": [-2.6, 0, 0], "endPoint": [2.6, 0, 0], "kit": "lifeguard"}]
        aim = (0.0, height, gz + 0.4)
        if skip:
            water = (pool_start, pool_end, -0.3)
            extra["skipAngle"] = solve_skip_angle(aim, water)
            extra["_skips"] = True
        levels.append(level("SwimmingPool #%d" % n, aim, spread, [goal], **extra))
    return levels


def golf():
    # (distance, mark (w, d), walls [(x, z offset from hole, w, h, d)], water before the green, moving, spread)
    table = [
        (22, (4.0, 4.0), [], None, None, [2.0, 0.5, 1]),
        (25, (3.8, 3.8), [(-7, -6, 0.6, 1.6, 20), (7, -6, 0.6, 1.6, 20)], None, None, [2.5, 0.5, 1]),
        (28, (3.6, 3.6), [(-7, -6, 0.6, 1.6, 22), (7, -6, 0.6, 1.6, 22), (0, 5, 14.6, 1.8, 0.6)], None, None,
         [2.5, 0.6, 1.5]),
        (30, (3.4, 3.4), [(-6, -6, 0.6, 1.8, 24), (6, -6, 0.6, 1.8, 24), (0, 4.5, 12.6, 2.0, 0.6)], (10, 6), None,
         [3.0, 0.6, 1.5]),
        (32, (3.2, 3.2), [(-6, -6, 0.6, 1.8, 24), (6, -6, 0.6, 1.8, 24), (0, 4.5, 12.6, 2.0, 0.6),
                          (0, -9, 4.0, 0.9, 0.6)], None, None, [3.0, 0.7, 2]),
        (34, (3.2, 3.2), [(-6, -6, 0.6, 2.0, 26), (6, -6, 0.6, 2.0, 26), (0, 4.5, 12.6, 2.0, 0.6)], (12, 7), (1.0, 3.0),
         [3.5, 0.7, 2]),
        (36, (3.0, 3.0), [(-5.5, -6, 0.6, 2.0, 26), (5.5, -6, 0.6, 2.0, 26), (0, 4.0, 11.6, 2.2, 0.6),
                          (-3, -10, 3.0, 0.9, 0.6), (3, -10, 3.0, 0.9, 0.6)], None, None, [3.5, 0.8, 2]),
        (38, (3.0, 3.0), [(-5.5, -6, 0.6, 2.0, 28), (5.5, -6, 0.6, 2.0, 28), (0, 4.0, 11.6, 2.2, 0.6)], (14, 8),
         (1.2, 2.6), [4.0, 0.8, 2.5]),
        (41, (2.8, 2.8), [(-5, -7, 0.6, 2.2, 30), (5, -7, 0.6, 2.2, 30), (0, 3.8, 10.6, 2.4, 0.6),
                          (0, -11, 4.0, 1.0, 0.6)], (14, 9), None, [4.0, 0.9, 2.5]),
        (44, (2.7, 2.7), [(-5, -7, 0.6, 2.2, 32), (5, -7, 0.6, 2.2, 32), (0, 3.8, 10.6, 2.4, 0.6),
                          (-2.5, -12, 3.0, 1.0, 0.6), (2.5, -12, 3.0, 1.0, 0.6)], (16, 10), (1.4, 2.2), [4.5, 1.0, 3]),
        (48, (2.6, 2.6), [(-4.5, -7, 0.6, 2.4, 34), (4.5, -7, 0.6, 2.4, 34), (0, 3.6, 9.6, 2.6, 0.6),
                          (0, -12, 3.0, 1.1, 0.6)], (18, 11), (1.5, 1.9), [5.0, 1.0, 3]),
    ]
    levels = []
    for n, (dist, size, walls, water, moving, spread) in enumerate(table, 1):
        gz = BARRIER_Z + dist
        w, d = size
        goal = {"kit": "golfHole", "position": [0, 0, gz], "allMarks": False,
                "marks": [mark([0, 0.35, 0], [w, 0.5, d], [3, 1], "#ffd23f")]}
        if moving:
            goal.update({"isMoving": True, "arriveTime": moving[1], "startPoint": [-moving[0], 0, 0],
                         "endPoint": [moving[0], 0, 0]})
        extra = {
            "walls": [{"center": [x, hgt / 2, gz + dz], "size": [ww, hgt, dd], "color": "#b07a4a"}
                      for (x, dz, ww, hgt, dd) in walls],
            "camEnd": [{"center": [0, 4, gz - 6], "size": [22, 10, 1]}],
            "decor": [box([0, 0.003, gz - dist / 2 + 4], [10, 0.01, dist - 4], "#9be36b", shape="Plane", name="Fairway"),
                      box([0, 0.006, gz], [12, 0.004, 12], "#4fbf5a", shape="Cylinder", name="Fringe")]
                     + [box([x, 0.008, gz - 14 + i * 5], [3.2, 0.01, 2.2], "#f3e2a9", shape="Cylinder", name="Bunker")
                        for i, x in enumerate([-9, 9, -10, 10][: n % 4 + 1])],
        }
        if water:
            length, offset = water
            # A shallow pond on the fairway: a slow man ends his flight in it, a fast one skips.
            extra["water"] = [{"center": [0, 0.15, gz - offset - length / 2 + 2], "size": [12, 0.3, length],
                               "color": "#3ec5ff"}]
        levels.append(level("Golf #%d" % n, (0.0, 0.35, gz), spread, [goal], **extra))
    return levels


def write(folder, name, doc):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path))


def main():
    ap = argparse.ArgumentParser(description="Writes the level files.")
    ap.add_argument("--out", default=ASSETS, help="the assets folder to write into (default: the game's)")
    folder = os.path.join(ap.parse_args().out, "levels")
    os.makedirs(folder, exist_ok=True)
    write(folder, "common.json", common())
    for file_name, make in (("soccer.json", soccer), ("basketball.json", basketball),
                            ("swimming_pool.json", swimming_pool), ("golf.json", golf)):
        levels = make()
        for lv in levels:
            miss = lv.pop("_laneMiss")
            note = "skips on the water" if lv.get("_skips") else "side-lane miss %.2f m" % miss
            lv.pop("_skips", None)
            print("  %-16s angle %6.2f  %s" % (lv["name"], lv["target"]["angle"], note))
        write(folder, file_name, {"_about": "Eleven levels, easiest first. Written by scripts/make_levels.py.", "levels": levels})


if __name__ == "__main__":
    main()
