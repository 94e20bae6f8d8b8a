#!/usr/bin/env python3
"""Writes assets/enemy_cars.json: the opponents' 27 common and 3 rare cars.

Each opponent car borrows the body and wheels of one of the player's designs in assets/cars.json
and gets its own paint, mass and motor force. Motor forces are set per kilogram so that every
opponent car accelerates alike; TORQUE_PER_KG is the tuning knob that places their arrival at
the barrier against the player's (tests/enemy_car_test.cpp checks the arrival times).
(--out DIR writes into DIR instead of the game's assets/, to compare with the committed file).
"""
import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")

TORQUE_PER_KG = 0.57   # common group; content/enemy_car_templates.cpp falls back to the same
RARE_GAIN = 1.06       # the rare cars pull a little harder

COMMON = [
    # (name, look, paint, mass)
    ("Red Pebble", 0, "#c8402e", 1290), ("Teal Commuter", 1, "#2a9a9a", 1360), ("Rust Haybale", 2, "#b0602a", 1680),
    ("Night Postie", 3, "#3a3a5a", 1670), ("Sand Trail", 4, "#c8b070", 1330), ("Lime Flea", 5, "#9ad03a", 1220),
    ("Sky Swift", 6, "#5ab0f0", 1350), ("Grey Stallion", 7, "#7a7a80", 1400), ("Peach Minty", 8, "#f0a080", 1250),
    ("Orange Viper", 9, "#f07a1a", 1350), ("Plum Thunder", 10, "#6a2a6a", 1400), ("Mint Rally", 11, "#8ae0b0", 1300),
    ("Navy Lifter", 12, "#1a2a6a", 1680), ("Coral Runner", 13, "#f06a5a", 1220), ("Olive Groove", 14, "#7a8a3a", 1670),
    ("Steel Ranger", 15, "#5a6a7a", 1330), ("White Patrol", 16, "#e8e8ec", 1360), ("Blue Flathead", 17, "#2a5ad0", 1330),
    ("Rose Goldwing", 18, "#e07a9a", 1350), ("Cyan Apex", 19, "#1ac0e0", 1300), ("Purple Crusher", 20, "#7a3ad0", 1640),
    ("Ivory Royale", 21, "#ece4d0", 1880), ("Bronze Devil", 22, "#a0703a", 1330), ("Magenta GT", 23, "#d02ab0", 1350),
    ("Yellow Arrow", 24, "#f0d02a", 1300), ("Forest Baron", 25, "#2a6a3a", 1400), ("Slate Storm", 26, "#5a6470", 1220),
]
RARE = [
    ("Comet", 27, None, 1390), ("Inferno", 28, None, 1360), ("Nebula", 32, None, 1390),
]


def entry(name, look, paint, mass, gain):
    out = {"name": name, "look": look, "mass": mass, "motorForce": round(mass * TORQUE_PER_KG * gain)}
    if paint:
        out["color"] = paint
    return out


def main():
    ap = argparse.ArgumentParser(description="Writes the opponents' car file.")
    ap.add_argument("--out", default=ASSETS, help="the assets folder to write into (default: the game's)")
    folder = ap.parse_args().out
    os.makedirs(folder, exist_ok=True)
    doc = {
        "_about": "The opponents' cars: 27 common (picked 85 % of the time), then the rare ones. Each borrows "
                  "a player design ('look' = its car number in cars.json); 'color' repaints its main panels. "
                  "Written by scripts/make_enemy_cars.py.",
        "physics": {},
        "common": [entry(*c, 1.0) for c in COMMON],
        "rare": [entry(*c, RARE_GAIN) for c in RARE],
    }
    with open(os.path.join(folder, "enemy_cars.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
