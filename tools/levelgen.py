#!/usr/bin/env python3
"""Writes the level scenes, their dressing templates and materials, and the
level list of build.json and the main scene.

Run from anywhere: python3 tools/levelgen.py (RACER_CONTENT=DIR writes elsewhere).
The files it writes are plain content afterwards: edit them by hand, or
change this script and run it again (it overwrites what it wrote).
"""
import json
import math
import os
import random
import re

ROOT = os.environ.get("RACER_CONTENT", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
ROAD_HALF = 6.0      # the drivable road is 12 units wide
BARRIER_X = 6.6      # centre of the side barriers
RUNOUT = 140.0       # road past the finish: racers keep rolling on the win screen


def write(path, data, one_per_line=True):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        if one_per_line and "objects" in data:
            f.write('{"objects": [\n')
            f.write(",\n".join("  " + json.dumps(o, separators=(", ", ": ")) for o in data["objects"]))
            f.write("\n]}\n")
        else:
            f.write(json.dumps(data, indent=2) + "\n")


def r2(v):
    return [round(x, 3) for x in v]


def mesh(mesh_name, mat, shadow=False):
    c = {"type": "MeshRenderer", "mesh": mesh_name, "sharedMaterials": [mat]}
    if shadow:
        c["blobShadow"] = True
    return c


def obj(name, pos, scale=None, comps=None, children=None, rot=None, layer=None):
    o = {"name": name, "position": r2(pos)}
    if rot:
        o["rotation"] = r2(rot)
    if scale:
        o["scale"] = r2(scale)
    if layer:
        o["layer"] = layer
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


# ---------------------------------------------------------------- palettes
PALETTES = {
    "Meadow": {
        "Grass": {"color": "#6fd24a"},
        "GrassDark": {"color": "#4fb83a"},
        "Road": {"color": "#5d6b80"},
        "Line": {"color": "#ffffff", "emission": 0.3},
        "CurbA": {"color": "#ff4d4d", "emission": 0.1},
        "CurbB": {"color": "#ffffff", "emission": 0.1},
        "BarrierA": {"color": "#ffffff"},
        "BarrierB": {"color": "#2f8cff"},
        "Trunk": {"color": "#8a5a34"},
        "LeafA": {"color": "#3fbf4a"},
        "LeafB": {"color": "#8fe04a"},
        "Rock": {"color": "#b8c2cc"},
        "Accent": {"color": "#ffd23f", "emission": 0.15},
        "AccentB": {"color": "#ff6fa8", "emission": 0.1},
        "Roof": {"color": "#e84a3c"},
        "Wall": {"color": "#fff4de"},
        "Checker": {"color": "#1d2230"},
        "BrickA": {"color": "#d9803f"},
        "BrickB": {"color": "#f2b36b"},
        "sky": {"top": [0.25, 0.6, 1.0, 1], "horizon": [0.78, 0.92, 1.0, 1], "fog": [0.78, 0.92, 1.0, 1],
                "fogStart": 70, "fogEnd": 260},
        "sun": {"color": [1, 0.97, 0.9, 1], "intensity": 1.05, "ambient": [0.7, 0.78, 0.9, 1],
                "ground": [0.55, 0.6, 0.45, 1], "rotation": [52, -35, 0]},
    },
    "Canyon": {
        "Grass": {"color": "#f2b866"},
        "GrassDark": {"color": "#e59a4c"},
        "Road": {"color": "#86706a"},
        "Line": {"color": "#fff6d8", "emission": 0.3},
        "CurbA": {"color": "#ffcf33", "emission": 0.1},
        "CurbB": {"color": "#3a2a2a", "emission": 0.0},
        "BarrierA": {"color": "#fff1d6"},
        "BarrierB": {"color": "#ff7a2e"},
        "Trunk": {"color": "#3f9e4f"},
        "LeafA": {"color": "#4cc25c"},
        "LeafB": {"color": "#ff5d8f"},
        "Rock": {"color": "#d9663f"},
        "RockB": {"color": "#b84a34"},
        "Accent": {"color": "#2ec4ff", "emission": 0.15},
        "AccentB": {"color": "#ffe14d", "emission": 0.1},
        "Roof": {"color": "#2ec4b6"},
        "Wall": {"color": "#ffe2b8"},
        "Checker": {"color": "#2a1d1a"},
        "BrickA": {"color": "#fff1d6"},
        "BrickB": {"color": "#2ec4b6"},
        "sky": {"top": [0.36, 0.62, 0.98, 1], "horizon": [1.0, 0.86, 0.66, 1], "fog": [1.0, 0.86, 0.68, 1],
                "fogStart": 60, "fogEnd": 240},
        "sun": {"color": [1, 0.9, 0.76, 1], "intensity": 1.1, "ambient": [0.85, 0.74, 0.68, 1],
                "ground": [0.7, 0.5, 0.36, 1], "rotation": [40, 30, 0]},
    },
    "Candy": {
        "Grass": {"color": "#9ee8ff"},
        "GrassDark": {"color": "#7fd6f5"},
        "Road": {"color": "#7d6fd6"},
        "Line": {"color": "#ffffff", "emission": 0.35},
        "CurbA": {"color": "#ff5fb0", "emission": 0.15},
        "CurbB": {"color": "#ffffff", "emission": 0.1},
        "BarrierA": {"color": "#ffffff"},
        "BarrierB": {"color": "#ff5fb0"},
        "Trunk": {"color": "#ffffff"},
        "LeafA": {"color": "#ff8fd0"},
        "LeafB": {"color": "#ffe066"},
        "Rock": {"color": "#c7a6ff"},
        "Accent": {"color": "#39e0c8", "emission": 0.2},
        "AccentB": {"color": "#ffe066", "emission": 0.2},
        "Roof": {"color": "#ff6f91"},
        "Wall": {"color": "#fff0f8"},
        "BuildA": {"color": "#ffb3d9"},
        "BuildB": {"color": "#b3e5ff"},
        "BuildC": {"color": "#d9c2ff"},
        "BuildD": {"color": "#fff0a8"},
        "Window": {"color": "#5ad1ff", "emission": 0.45},
        "Checker": {"color": "#2b1f4a"},
        "BrickA": {"color": "#ff8fd0"},
        "BrickB": {"color": "#ffffff"},
        "sky": {"top": [0.55, 0.55, 1.0, 1], "horizon": [1.0, 0.82, 0.92, 1], "fog": [1.0, 0.84, 0.93, 1],
                "fogStart": 60, "fogEnd": 250},
        "sun": {"color": [1, 0.95, 0.95, 1], "intensity": 1.0, "ambient": [0.82, 0.78, 0.95, 1],
                "ground": [0.7, 0.6, 0.75, 1], "rotation": [48, -25, 0]},
    },
    "Snow": {
        "Grass": {"color": "#f2f8ff"},
        "GrassDark": {"color": "#d8e8f6"},
        "Road": {"color": "#6a7d96"},
        "Line": {"color": "#ffffff", "emission": 0.3},
        "CurbA": {"color": "#2f9cf0", "emission": 0.1},
        "CurbB": {"color": "#ffffff", "emission": 0.1},
        "BarrierA": {"color": "#ffffff"},
        "BarrierB": {"color": "#2f9cf0"},
        "Trunk": {"color": "#6b4a33"},
        "LeafA": {"color": "#2e7a5a"},
        "LeafB": {"color": "#ffffff"},
        "Rock": {"color": "#a8c8e6"},
        "Accent": {"color": "#ff8a3d", "emission": 0.15},
        "AccentB": {"color": "#ff4f6d", "emission": 0.1},
        "Roof": {"color": "#c93a3a"},
        "Wall": {"color": "#f7fbff"},
        "Checker": {"color": "#1d2230"},
        "BrickA": {"color": "#9fd3ff"},
        "BrickB": {"color": "#ffffff"},
        "sky": {"top": [0.42, 0.62, 0.92, 1], "horizon": [0.9, 0.95, 1.0, 1], "fog": [0.9, 0.95, 1.0, 1],
                "fogStart": 60, "fogEnd": 230},
        "sun": {"color": [1, 0.98, 0.95, 1], "intensity": 1.0, "ambient": [0.78, 0.84, 0.95, 1],
                "ground": [0.8, 0.85, 0.9, 1], "rotation": [35, -40, 0]},
    },
    "Night": {
        "Grass": {"color": "#1b2440"},
        "GrassDark": {"color": "#141b33"},
        "Road": {"color": "#343a52"},
        "Line": {"color": "#ffe98a", "emission": 0.6},
        "CurbA": {"color": "#ff3fa4", "emission": 0.5},
        "CurbB": {"color": "#262a40", "emission": 0.0},
        "BarrierA": {"color": "#39e0ff", "emission": 0.45},
        "BarrierB": {"color": "#ff3fa4", "emission": 0.45},
        "Trunk": {"color": "#3a2e2a"},
        "LeafA": {"color": "#1f6f5a"},
        "LeafB": {"color": "#39e0c8", "emission": 0.3},
        "Rock": {"color": "#4a5270"},
        "Accent": {"color": "#39e0ff", "emission": 0.7},
        "AccentB": {"color": "#ffe066", "emission": 0.7},
        "Roof": {"color": "#ff3fa4", "emission": 0.4},
        "Wall": {"color": "#5a6088"},
        "BuildA": {"color": "#2c345a"},
        "BuildB": {"color": "#3a2c5a"},
        "BuildC": {"color": "#22405c"},
        "Window": {"color": "#ffd36e", "emission": 0.85},
        "Checker": {"color": "#0b0e1a"},
        "BrickA": {"color": "#ff3fa4", "emission": 0.3},
        "BrickB": {"color": "#39e0ff", "emission": 0.3},
        "sky": {"top": [0.03, 0.04, 0.14, 1], "horizon": [0.3, 0.16, 0.42, 1], "fog": [0.16, 0.1, 0.28, 1],
                "fogStart": 50, "fogEnd": 220},
        "sun": {"color": [0.7, 0.75, 1.0, 1], "intensity": 0.55, "ambient": [0.4, 0.4, 0.62, 1],
                "ground": [0.25, 0.2, 0.35, 1], "rotation": [55, 30, 0]},
    },
    "Beach": {
        "Grass": {"color": "#f6e0a0"},
        "GrassDark": {"color": "#ecd08a"},
        "Road": {"color": "#6e7c8c"},
        "Line": {"color": "#ffffff", "emission": 0.3},
        "CurbA": {"color": "#ff6f61", "emission": 0.1},
        "CurbB": {"color": "#ffffff", "emission": 0.1},
        "BarrierA": {"color": "#ffffff"},
        "BarrierB": {"color": "#18b5e8"},
        "Trunk": {"color": "#a3764c"},
        "LeafA": {"color": "#2fbf71"},
        "LeafB": {"color": "#8fe04a"},
        "Rock": {"color": "#d8c49a"},
        "Accent": {"color": "#ff6f61", "emission": 0.15},
        "AccentB": {"color": "#ffffff", "emission": 0.1},
        "Roof": {"color": "#ff9f1c"},
        "Wall": {"color": "#fffaf0"},
        "Water": {"color": "#1fb8e6", "emission": 0.15},
        "Foam": {"color": "#e8fbff", "emission": 0.2},
        "Checker": {"color": "#1d2230"},
        "BrickA": {"color": "#ffb4a2"},
        "BrickB": {"color": "#ffffff"},
        "sky": {"top": [0.2, 0.6, 1.0, 1], "horizon": [0.75, 0.93, 1.0, 1], "fog": [0.78, 0.93, 1.0, 1],
                "fogStart": 80, "fogEnd": 280},
        "sun": {"color": [1, 0.97, 0.88, 1], "intensity": 1.12, "ambient": [0.78, 0.82, 0.88, 1],
                "ground": [0.75, 0.68, 0.5, 1], "rotation": [58, 20, 0]},
    },
}


def mat(palette, key):
    return "materials/tracks/%s%s.json" % (palette, key)


def write_materials():
    for pname, pal in PALETTES.items():
        for key, m in pal.items():
            if key in ("sky", "sun"):
                continue
            data = {"shader": "lit", "color": m["color"]}
            if m.get("emission"):
                data["emission"] = m["emission"]
            full = os.path.join(ROOT, mat(pname, key))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(json.dumps(data) + "\n")


# ---------------------------------------------------------------- templates
def template(name, root):
    write("templates/tracks/%s.json" % name, {"objects": [root]}, one_per_line=False)


def write_templates():
    p = "Meadow"  # defaults; levels override the colours they want
    template("Tree", {
        "name": "Tree",
        "children": [
            obj("Trunk", [0, 1.0, 0], [0.5, 2.0, 0.5], [mesh("cylinder", mat(p, "Trunk"))]),
            obj("Crown", [0, 2.9, 0], [2.6, 2.4, 2.6], [mesh("sphere", mat(p, "LeafA"), True)]),
            obj("Top", [0.2, 4.0, 0.1], [1.6, 1.5, 1.6], [mesh("sphere", mat(p, "LeafB"))]),
        ]})
    template("Pine", {
        "name": "Pine",
        "children": [
            obj("Trunk", [0, 0.6, 0], [0.45, 1.2, 0.45], [mesh("cylinder", mat(p, "Trunk"))]),
            obj("Low", [0, 1.6, 0], [2.4, 1.3, 2.4], [mesh("box", mat(p, "LeafA"), True)], rot=[0, 45, 0]),
            obj("Mid", [0, 2.6, 0], [1.7, 1.1, 1.7], [mesh("box", mat(p, "LeafA"))], rot=[0, 20, 0]),
            obj("Tip", [0, 3.5, 0], [1.0, 0.9, 1.0], [mesh("box", mat(p, "LeafB"))], rot=[0, 45, 0]),
        ]})
    template("Rock", {
        "name": "Rock",
        "children": [
            obj("Big", [0, 0.5, 0], [2.4, 1.6, 2.0], [mesh("sphere", mat(p, "Rock"), True)]),
            obj("Small", [1.2, 0.3, 0.6], [1.1, 0.8, 1.0], [mesh("sphere", mat(p, "Rock"))]),
        ]})
    template("Mesa", {
        "name": "Mesa",
        "children": [
            obj("Base", [0, 3, 0], [8, 6, 7], [mesh("box", mat("Canyon", "Rock"))]),
            obj("Band", [0, 4.2, 0], [8.2, 0.8, 7.2], [mesh("box", mat("Canyon", "RockB"))]),
            obj("Cap", [0.5, 6.6, 0.3], [6.5, 1.2, 5.5], [mesh("box", mat("Canyon", "Rock"))]),
        ]})
    template("Cactus", {
        "name": "Cactus",
        "children": [
            obj("Stem", [0, 1.4, 0], [0.7, 1.4, 0.7], [mesh("capsule", mat("Canyon", "Trunk"), True)]),
            obj("Arm L", [-0.6, 1.6, 0], [0.4, 0.5, 0.4], [mesh("capsule", mat("Canyon", "Trunk"))]),
            obj("Arm R", [0.6, 2.0, 0], [0.4, 0.45, 0.4], [mesh("capsule", mat("Canyon", "Trunk"))]),
            obj("Flower", [0, 2.85, 0], [0.45, 0.3, 0.45], [mesh("sphere", mat("Canyon", "LeafB"))]),
        ]})
    template("House", {
        "name": "House",
        "children": [
            obj("Walls", [0, 1.5, 0], [4, 3, 4], [mesh("box", mat(p, "Wall"), True)]),
            obj("Roof", [0, 3.6, 0], [4.4, 1.3, 4.4], [mesh("box", mat(p, "Roof"))], rot=[0, 45, 0]),
            obj("Door", [0, 0.8, -2.01], [0.9, 1.6, 0.05], [mesh("box", mat(p, "Checker"))]),
        ]})
    template("Tower", {
        "name": "Tower",
        "children": [
            obj("Block", [0, 6, 0], [6, 12, 6], [mesh("box", mat("Candy", "BuildA"))]),
            obj("Windows", [0, 6.5, 0], [6.05, 9, 4], [mesh("box", mat("Candy", "Window"))]),
            obj("Roof", [0, 12.4, 0], [6.4, 0.8, 6.4], [mesh("box", mat("Candy", "Wall"))]),
        ]})
    template("Lollipop", {
        "name": "Lollipop",
        "children": [
            obj("Stick", [0, 1.6, 0], [0.25, 3.2, 0.25], [mesh("cylinder", mat("Candy", "Trunk"))]),
            obj("Candy", [0, 3.6, 0], [1.8, 1.8, 0.5], [mesh("cylinder", mat("Candy", "LeafA"), True)],
                rot=[90, 0, 0]),
            obj("Swirl", [0, 3.6, -0.02], [1.0, 1.0, 0.52], [mesh("cylinder", mat("Candy", "LeafB"))],
                rot=[90, 0, 0]),
        ]})
    # The start gate spans the barriers; purely decorative.
    template("StartGate", {
        "name": "Start Gate",
        "children": [
            # Tall enough that the chase camera (about 4.5 up) passes under it.
            obj("Post L", [-8.2, 4.6, 0], [0.7, 9.2, 0.7], [mesh("box", mat(p, "BarrierA"), True)]),
            obj("Post R", [8.2, 4.6, 0], [0.7, 9.2, 0.7], [mesh("box", mat(p, "BarrierA"), True)]),
            obj("Beam", [0, 9.4, 0], [17.4, 1.2, 0.7], [mesh("box", mat(p, "BarrierB"))]),
            obj("Light 1", [-3, 8.5, -0.2], [0.7, 0.7, 0.3], [mesh("sphere", mat(p, "CurbA"))]),
            obj("Light 2", [-1, 8.5, -0.2], [0.7, 0.7, 0.3], [mesh("sphere", mat(p, "CurbA"))]),
            obj("Light 3", [1, 8.5, -0.2], [0.7, 0.7, 0.3], [mesh("sphere", mat(p, "Accent"))]),
            obj("Light 4", [3, 8.5, -0.2], [0.7, 0.7, 0.3], [mesh("sphere", mat(p, "Accent"))]),
        ]})
    # A balloon arch, a flag pole and a billboard for along the sides.
    template("Flag", {
        "name": "Flag",
        "children": [
            obj("Pole", [0, 2.5, 0], [0.15, 5, 0.15], [mesh("cylinder", mat(p, "BarrierA"))]),
            obj("Cloth", [0.75, 4.4, 0], [1.4, 0.9, 0.05], [mesh("box", mat(p, "Accent"))]),
        ]})
    template("Billboard", {
        "name": "Billboard",
        "children": [
            obj("Leg L", [-1.8, 1.5, 0], [0.25, 3, 0.25], [mesh("box", mat(p, "Checker"))]),
            obj("Leg R", [1.8, 1.5, 0], [0.25, 3, 0.25], [mesh("box", mat(p, "Checker"))]),
            obj("Board", [0, 3.8, 0], [5, 2.4, 0.2], [mesh("box", mat(p, "Accent"), True)]),
            obj("Stripe", [0, 3.8, -0.12], [4.2, 0.6, 0.05], [mesh("box", mat(p, "BarrierA"))]),
        ]})
    # Snow: a snowman and an igloo (pines and rocks take the snow palette).
    template("Snowman", {
        "name": "Snowman",
        "children": [
            obj("Base", [0, 0.8, 0], [1.7, 1.6, 1.7], [mesh("sphere", mat("Snow", "Wall"), True)]),
            obj("Body", [0, 2.0, 0], [1.2, 1.15, 1.2], [mesh("sphere", mat("Snow", "Wall"))]),
            obj("Head", [0, 2.95, 0], [0.85, 0.85, 0.85], [mesh("sphere", mat("Snow", "Wall"))]),
            obj("Nose", [0, 2.95, -0.5], [0.14, 0.22, 0.14], [mesh("capsule", mat("Snow", "Accent"))], rot=[90, 0, 0]),
            obj("Hat", [0, 3.55, 0], [0.62, 0.55, 0.62], [mesh("cylinder", mat("Snow", "Checker"))]),
            obj("Brim", [0, 3.3, 0], [0.95, 0.06, 0.95], [mesh("cylinder", mat("Snow", "Checker"))]),
            obj("Scarf", [0, 2.5, 0], [1.0, 0.18, 1.0], [mesh("cylinder", mat("Snow", "AccentB"))]),
        ]})
    template("Igloo", {
        "name": "Igloo",
        "children": [
            obj("Dome", [0, 0, 0], [5.0, 3.6, 5.0], [mesh("sphere", mat("Snow", "Wall"), True)]),
            obj("Porch", [0, 0.55, -2.4], [1.5, 1.1, 1.4], [mesh("box", mat("Snow", "Wall"))]),
            obj("Door", [0, 0.5, -3.11], [0.9, 0.9, 0.05], [mesh("box", mat("Snow", "Checker"))]),
        ]})
    # Night city: glass towers with a neon band, street lamps.
    template("Skyscraper", {
        "name": "Skyscraper",
        "children": [
            obj("Block", [0, 9, 0], [7, 18, 7], [mesh("box", mat("Night", "BuildA"))]),
            obj("Windows", [0, 9.5, 0], [7.06, 15, 5], [mesh("box", mat("Night", "Window"))]),
            obj("Neon", [0, 16.6, 0], [7.12, 0.45, 7.12], [mesh("box", mat("Night", "Accent"))]),
            obj("Top", [0, 18.4, 0], [5.5, 0.8, 5.5], [mesh("box", mat("Night", "BuildB"))]),
            obj("Mast", [0, 20.5, 0], [0.2, 3.5, 0.2], [mesh("cylinder", mat("Night", "AccentB"))]),
        ]})
    # The arm points along +x: placed turned toward the road.
    template("Lamp", {
        "name": "Lamp",
        "children": [
            obj("Pole", [0, 2.6, 0], [0.22, 5.2, 0.22], [mesh("cylinder", mat("Night", "Checker"), True)]),
            obj("Arm", [0.6, 5.15, 0], [1.3, 0.14, 0.14], [mesh("box", mat("Night", "Checker"))]),
            obj("Bulb", [1.15, 4.95, 0], [0.7, 0.35, 0.7], [mesh("sphere", mat("Night", "AccentB"))]),
        ]})
    # Beach: palms and sunshades.
    leaves = []
    for i in range(6):
        a = i * 60.0
        leaves.append(obj("Leaf %d" % i, [0.9 * math.sin(math.radians(a)), 4.9, 0.9 * math.cos(math.radians(a))],
                          [0.55, 0.1, 2.2], [mesh("box", mat("Beach", "LeafA" if i % 2 else "LeafB"), i == 0)],
                          rot=[18, a, 0]))
    template("Palm", {
        "name": "Palm",
        "children": [
            obj("Trunk Low", [0.0, 1.0, 0], [0.5, 1.0, 0.5], [mesh("capsule", mat("Beach", "Trunk"), True)], rot=[0, 0, -6]),
            obj("Trunk High", [0.35, 3.1, 0], [0.42, 1.1, 0.42], [mesh("capsule", mat("Beach", "Trunk"))], rot=[0, 0, -14]),
            obj("Crown", [0.6, 4.7, 0], [0.1, 0.1, 0.1], children=leaves),
            obj("Coconuts", [0.6, 4.55, 0], [0.6, 0.45, 0.6], [mesh("sphere", mat("Beach", "Trunk"))]),
        ]})
    template("Sunshade", {
        "name": "Sunshade",
        "children": [
            obj("Pole", [0, 1.3, 0], [0.12, 2.6, 0.12], [mesh("cylinder", mat("Beach", "Wall"))]),
            obj("Canopy", [0, 2.65, 0], [3.0, 0.3, 3.0], [mesh("sphere", mat("Beach", "Accent"), True)]),
            obj("Crown", [0, 2.8, 0], [1.2, 0.2, 1.2], [mesh("sphere", mat("Beach", "AccentB"))]),
            obj("Towel", [1.3, 0.03, 0.4], [1.0, 0.04, 2.0], [mesh("box", mat("Beach", "Roof"))], rot=[0, 20, 0]),
        ]})


# ---------------------------------------------------------------- levels
def ground(pal, length):
    z0, z1 = -30.0, length + RUNOUT
    zc, zl = (z0 + z1) / 2, z1 - z0
    objs = [
        {"template": "templates/Ground.json", "name": "Road", "position": [0, -0.5, zc],
         "scale": [ROAD_HALF * 2 + 2.4, 1, zl],
         "overrides": {"MeshRenderer": {"sharedMaterials": [mat(pal, "Road")]}}},
        obj("Land", [0, -0.56, zc + 40], [220, 1, zl + 200], [mesh("box", mat(pal, "Grass"))]),
        # Under the road, unseen: a deep bed, so a racer slammed down (a
        # shell bursting above it) cannot pass through the thin road in one
        # step and fall for good.
        obj("Road Bed", [0, -5.0, zc], [ROAD_HALF * 2 + 2.4, 10, zl], [{"type": "BoxCollider"}], layer="Ground"),
        # And over it, just above the finish line's reach: a racer a blast
        # throws into the air comes back down onto the road instead of
        # sailing over the finish line or out of the level.
        obj("Road Roof", [0, 9.0, zc], [ROAD_HALF * 2 + 10, 2, zl], [{"type": "BoxCollider"}], layer="Ground"),
        # Barriers: one long collider each side, so no seam catches a car,
        # and tall enough (unseen above the rails) to keep flyers over the road.
        # Their inner faces stand where the rails do; they reach 4 units outward
        # and down into the road bed, so that a racer thrown hard at them (a
        # shell bursting by it) bounces back rather than passing through or
        # under them in one step.
        obj("Barrier L", [-(BARRIER_X + 1.8), 0.0, zc], [4.0, 20.0, zl], [{"type": "BoxCollider"}], layer="Ground"),
        obj("Barrier R", [BARRIER_X + 1.8, 0.0, zc], [4.0, 20.0, zl], [{"type": "BoxCollider"}], layer="Ground"),
        # The run-out ends in a wall the rolling racers stop against; above
        # it an unseen one for the flyers.
        obj("Run-out End", [0, 1.0, z1 - 1], [14, 2, 1],
            [{"type": "BoxCollider"}, mesh("box", mat(pal, "BarrierB"))], layer="Ground"),
        obj("Run-out Top", [0, 6.0, z1 - 1], [14, 8, 1], [{"type": "BoxCollider"}], layer="Ground"),
        # Behind the grid, unseen: a racer knocked backwards stays on the road.
        obj("Road Start End", [0, 0.0, z0 - 2], [ROAD_HALF * 2 + 10, 20, 4], [{"type": "BoxCollider"}], layer="Ground"),
    ]
    # Striped barrier rails and curbs (drawing only): one long piece in the
    # first colour per side, the second colour's stripes laid over it a hair
    # larger so they win the depth test. Half the objects of a stripe each.
    rails, curbs, lines = [], [], []
    for s in (-1, 1):
        rails.append(obj("Rail", [s * BARRIER_X, 0.5, zc], [0.4, 1.0, zl], [mesh("box", mat(pal, "BarrierA"))]))
        curbs.append(obj("Curb", [s * (ROAD_HALF - 0.15), 0.03, zc], [0.5, 0.06, zl], [mesh("box", mat(pal, "CurbB"))]))
    seg = 6.0
    n = int(zl // seg)
    for i in range(1, n, 2):
        z = z0 + seg * (i + 0.5)
        for s in (-1, 1):
            rails.append(obj("Rail Stripe", [s * BARRIER_X, 0.5, z], [0.44, 1.02, seg], [mesh("box", mat(pal, "BarrierB"))]))
    for i in range(0, n, 2):
        z = z0 + seg * (i + 0.5)
        for s in (-1, 1):
            curbs.append(obj("Curb Stripe", [s * (ROAD_HALF - 0.15), 0.03, z], [0.52, 0.07, seg],
                             [mesh("box", mat(pal, "CurbA"))]))
    for i in range(int(zl // 10)):
        z = z0 + 10 * i + 5
        for x in (-3.0, 0.0, 3.0):
            lines.append(obj("Dash", [x, 0.015, z], [0.18, 0.03, 3.2], [mesh("box", mat(pal, "Line"))]))
    objs.append(obj("Rails", [0, 0, 0], children=rails))
    objs.append(obj("Curbs", [0, 0, 0], children=curbs))
    objs.append(obj("Lane Lines", [0, 0, 0], children=lines))
    return objs


def checker_strip(name, pal, z):
    tiles = []
    for i in range(12):
        for j in range(2):
            if (i + j) % 2 == 0:
                tiles.append(obj("Tile", [-5.5 + i, 0.02, z - 0.5 + j], [1, 0.04, 1], [mesh("box", mat(pal, "Checker"))]))
            else:
                tiles.append(obj("Tile", [-5.5 + i, 0.02, z - 0.5 + j], [1, 0.04, 1], [mesh("box", mat(pal, "Line"))]))
    return obj(name, [0, 0, 0], children=tiles)


def recolour(kind, pal):
    """Overrides that paint a dressing template in a level's palette."""
    k = {
        "Tree": {"Trunk": "Trunk", "Crown": "LeafA", "Top": "LeafB"},
        "Pine": {"Trunk": "Trunk", "Low": "LeafA", "Mid": "LeafA", "Tip": "LeafB"},
        "Rock": {"Big": "Rock", "Small": "Rock"},
        "House": {"Walls": "Wall", "Roof": "Roof", "Door": "Checker"},
        "StartGate": {"Post L": "BarrierA", "Post R": "BarrierA", "Beam": "BarrierB", "Light 1": "CurbA",
                      "Light 2": "CurbA", "Light 3": "Accent", "Light 4": "Accent"},
        "Flag": {"Pole": "BarrierA", "Cloth": "Accent"},
        "Billboard": {"Leg L": "Checker", "Leg R": "Checker", "Board": "Accent", "Stripe": "BarrierA"},
        "Skyscraper": {"Block": "BuildA", "Windows": "Window", "Neon": "Accent", "Top": "BuildB", "Mast": "AccentB"},
    }.get(kind)
    if not k:
        return None
    return {"%s:MeshRenderer" % child: {"sharedMaterials": [mat(pal, key)]} for child, key in k.items()}


def place(kind, pal, pos, rot_y=0.0, scale=None, name=None, extra=None):
    o = {"template": "templates/tracks/%s.json" % kind, "name": name or kind, "position": r2(pos)}
    if rot_y:
        o["rotation"] = [0, round(rot_y, 1), 0]
    if scale:
        o["scale"] = r2(scale)
    ov = recolour(kind, pal) or {}
    if extra:
        ov.update(extra)
    if ov:
        o["overrides"] = ov
    return o


BIG = ("Mesa", "Tower", "House", "Skyscraper", "Igloo")


def scenery(pal, length, rng, kinds):
    """Dressing along both sides, denser near the road; nothing on the road."""
    items = []
    z = -30.0
    while z < length + RUNOUT + 40:
        for side in (-1, 1):
            # A near row just outside the barrier and a far row behind it.
            for row, (x0, x1) in enumerate(((10, 16), (20, 40))):
                # The opening shot looks past the grid: keep its foreground open.
                if row == 0 and -20 < z < 18:
                    continue
                if rng.random() < (0.75 if row == 0 else 0.9):
                    kind, weight = rng.choice(kinds)
                    if row == 0 and kind in BIG:
                        # Big pieces stand back so they never wall off the view.
                        x0, x1 = 22, 40
                    x = side * rng.uniform(x0, x1)
                    zz = z + rng.uniform(-3, 3)
                    s = rng.uniform(0.8, 1.3) * weight
                    if kind == "Billboard":
                        rot = -25.0 * side
                    elif kind == "Lamp":
                        rot = 0.0 if side < 0 else 180.0  # the lamp's arm over the road
                    else:
                        rot = rng.uniform(0, 360)
                    items.append(place(kind, pal, [x, 0, zz], rot, [s, s, s]))
        z += rng.uniform(7, 11)
    return obj("Scenery", [0, 0, 0], children=items)


def racers(ai):
    """ai: list of (name, x, z, colour). Their paths come from the spline
    switchers on the track, the first of them over the grid."""
    objs = [{"template": "templates/Racer.json", "id": "human", "name": "Player Racer",
             "position": [-1.5, 0.02, 0]}]
    for name, x, z, colour in ai:
        if colour == "red":
            # The player's own colour: a red rival on the grid looks like a second player.
            raise SystemExit("rival %s: red is the player's colour" % name)
        objs.append({"template": "templates/AIRacer.json", "name": name, "position": [x, 0.02, z],
                     "overrides": {"Player": {"colorScheme": "colors/%s.json" % colour}},
                     "children": [{"template": "templates/NameTag.json", "name": "Name Tag",
                                   "position": [0, 1.9, 0]}]})
    return objs


# ---------------------------------------------------------------- track elements
# Half widths, in x, of what a racer must keep clear of (the racer is 1.3
# wide): a heavy crate, a barricade of three boxes, a brick wall.
HALF = {"Obstacle": 0.6, "Barricade": 1.85, "Wall": 4.0}
CLEAR = {"Obstacle": 2.7, "Barricade": 3.1}   # sideways gap an AI line keeps from the centre
LANE_MAX = 4.9
KINDS = ("Car", "Flyer", "Tank", "Rocket")
# What each kind's lines steer round: flyers pass over everything, tanks
# blow barricades apart, the rest go round crates and barricades. Walls
# fall apart for anyone and cost nothing.
AVOIDS = {"Car": ("Obstacle", "Barricade"), "Rocket": ("Obstacle", "Barricade"),
          "Tank": ("Obstacle",), "Flyer": ()}
# Largest sideways slope of a line per unit along z, well inside what each
# kind can steer (the AI turns at most its vehicle's maxSteeringAngle).
SLOPE = {"Car": 0.32, "Flyer": 0.3, "Tank": 0.26, "Rocket": 0.12}


def element(kind, x, z, pal):
    o = {"template": "templates/%s.json" % kind, "name": "%s %d" % (kind, int(z)), "position": [x, 0, z]}
    if kind == "Wall":
        # Bricks in the level's colours, checkered so the wall reads as loose pieces.
        o["overrides"] = {"Brick %d-%d:MeshRenderer" % (r, c): {
            "sharedMaterials": [mat(pal, "BrickA" if (r + c) % 2 == 0 else "BrickB")]}
            for r in range(3) for c in range(4)}
    return o


def transformer(z, left, right):
    """A pair of gates across the road at z: left gives `left`, right `right`."""
    ov = {"Transformer": {"optionLeft": "templates/vehicles/%s.json" % left,
                          "optionRight": "templates/vehicles/%s.json" % right}}
    for side, kind in (("Left", left), ("Right", right)):
        for piece in ("Post", "Beam"):
            ov["%s Gate/%s:MeshRenderer" % (side, piece)] = {"sharedMaterials": ["materials/gates/%sFrame.json" % kind]}
        ov["%s Gate/Curtain:MeshRenderer" % side] = {"sharedMaterials": ["materials/gates/%sCurtain.json" % kind]}
    return {"template": "templates/Transformer.json", "name": "Transformer %d" % z, "position": [0, 0, z],
            "overrides": ov}


def spline_switch(z, ids, depth=2.0):
    """A trigger across the road (and high enough for flyers) that hands each
    AI racer one of the splines `ids`."""
    return {"name": "Spline Switch %d" % z, "position": [0, 0, z], "layer": "TrackElements",
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 4.5, 0],
                            "size": [ROAD_HALF * 2 + 1, 9, depth]},
                           {"type": "SetSpline", "splines": [{"ref": i, "component": "Spline"} for i in ids]}]}


def pile(name, x, z, slices, pal):
    """A stack of slices on the verge, held apart in the air until the level
    loads: the pile finds the target under it, switches it off and lets its
    slices drop one after another, the bottom one left for good. Its trigger
    and its target share a layer that meets nothing else. (A pile with two
    targets in reach at once is drawn to both and settles between them, so
    each pile gets one.)"""
    out = []
    sid = name.lower().replace(" ", "-")
    refs = []
    for i in range(slices):
        # Slices first in the list go first: the bottom one is left behind.
        refs.append({"ref": "%s-slice-%d" % (sid, i), "component": "Rigidbody"})
        out.append({"name": "%s Slice %d" % (name, i), "id": "%s-slice-%d" % (sid, i), "layer": "TrackElements",
                    "position": [x, 0.8 + 0.75 * i, z], "scale": [1.6, 0.34, 1.6],
                    "components": [{"type": "Rigidbody", "mass": 2, "isKinematic": True, "sleepWhenResting": True},
                                   {"type": "BoxCollider"},
                                   mesh("cylinder", mat(pal, "AccentB" if i % 2 else "Accent"), i == 0)]})
    out.append({"name": name, "layer": "PileTargets", "position": [x, 0, z],
                "components": [{"type": "Rigidbody", "mass": 10000, "useGravity": False,
                                "constraints": "FreezeAll", "sleepWhenResting": True},
                               {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [1.2, 3, 1.2]},
                               {"type": "Pile", "Slices": refs}]})
    # The verge has no ground of its own to land on: a plinth.
    out.append(obj("%s Plinth" % name, [x, 0.1, z], [2.2, 0.2, 2.2],
                   [{"type": "BoxCollider"}, mesh("box", mat(pal, "BarrierA"), True)], layer="Ground"))
    out.append({"name": "%s Target" % name, "layer": "PileTargets", "position": [x, 0.1, z],
                "components": [{"type": "BoxCollider", "size": [0.3, 0.2, 0.3]}]})
    return out


# ---------------------------------------------------------------- AI paths
def interp(pairs, z):
    if z <= pairs[0][0]:
        return pairs[0][1]
    for (za, xa), (zb, xb) in zip(pairs, pairs[1:]):
        if za <= z <= zb:
            t = (z - za) / (zb - za)
            t = t * t * (3 - 2 * t)
            return xa + t * (xb - xa)
    return pairs[-1][1]


def plan_line(kind, x_start, z_start, length, lanes, elements, takes):
    """A line for a racer of `kind` from (x_start, z_start) that follows its
    lane schedule [(z, x)], drives over the boosters at the z positions in
    `takes`, steers round what its kind must avoid and keeps off the other
    boosters; on through the run-out."""
    avoid = AVOIDS[kind]
    keep_off = [(x, z, CLEAR[k], 3.5) for k, x, z in elements if k in avoid]
    keep_off += [(x, z, 2.9, 4.0) for k, x, z in elements if k == "Booster" and z not in takes and kind != "Flyer"]
    on = [(x, z) for k, x, z in elements if k == "Booster" and z in takes]
    step = 2.5
    zs = [z_start + step * i for i in range(int((length + 20 - z_start) / step) + 1)]
    lanes = sorted(lanes + [(z, x) for x, z in on])
    xs = [interp([(z_start, x_start)] + lanes, z) for z in zs]
    fixed = [False] * len(zs)
    for i, z in enumerate(zs):
        for bx, bz in on:
            if abs(z - bz) <= 2.5:
                xs[i], fixed[i] = bx, True
        for lz, lx in lanes:
            if abs(z - lz) < 1.3:
                xs[i], fixed[i] = lx, True
        near = [(cx, cl) for cx, cz, cl, reach in keep_off if abs(z - cz) < reach]
        if any(abs(xs[i] - cx) < cl for cx, cl in near):
            # The free spot nearest to the lane: the edges of the keep-off zones.
            spots = [cx + d * cl for cx, cl in near for d in (-1, 1)]
            spots = [x for x in spots if abs(x) <= LANE_MAX and all(abs(x - cx) >= cl - 1e-6 for cx, cl in near)]
            if spots:
                xs[i], fixed[i] = min(spots, key=lambda x: abs(x - xs[i])), True
    # Keep the line's slope within what the kind can steer, moving the free
    # points toward the fixed ones in both directions.
    slope = SLOPE[kind] * step
    for _ in range(2):
        for i in range(1, len(zs)):
            if not fixed[i]:
                xs[i] = min(max(xs[i], xs[i - 1] - slope), xs[i - 1] + slope)
        for i in range(len(zs) - 2, -1, -1):
            if not fixed[i]:
                xs[i] = min(max(xs[i], xs[i + 1] - slope), xs[i + 1] + slope)
    pts = [[x_start, 0, z_start - 10]]
    for i in range(len(zs)):
        if i % 2 == 0 or fixed[i] != fixed[i - 1]:
            pts.append([round(xs[i], 2), 0, zs[i]])
    pts.append([xs[-1], 0, length + RUNOUT - 10])
    return pts


def check_lines(name, elements, lines):
    """Every AI line keeps clear of what its kind must avoid (a car would
    push into it) while it is the line in use, from its switcher to the next."""
    for lname, kind, pts, z0, z1 in lines:
        for k, x, z in elements:
            if k not in AVOIDS[kind] or not z0 <= z <= z1:
                continue
            for a, b in zip(pts, pts[1:]):
                if a[2] <= z <= b[2] and b[2] > a[2]:
                    t = (z - a[2]) / (b[2] - a[2])
                    lx = a[0] + t * (b[0] - a[0])
                    if abs(lx - x) < HALF[k] + 1.2:
                        print("%s: %s passes %.1f from the %s at (%.1f, %.0f)" % (name, lname, abs(lx - x), k, x, z))


# ---------------------------------------------------------------- coins
COIN_STEP = 2.6                       # along the track between the coins of a row
COIN_LANES = (-3.6, -1.2, 1.2, 3.6)
COIN_CLEAR = {"Obstacle": 2.2, "Booster": 2.6, "Wall": 5.2}  # sideways room kept from a piece


def coins(name, length, elements):
    """Rows of five coins in the free stretches of a track, each in one lane
    and clear of whatever stands on the road (pieces of other kinds, gates
    say, keep their stretch of road to themselves). Reads only the kind, x
    and z of each element, so it follows any layout the level is given."""
    rng = random.Random("coins " + name)
    placed = []
    z = 22.0
    while z + COIN_STEP * 4 < length - 14:
        zs = [z + COIN_STEP * i for i in range(5)]
        free = []
        for x in COIN_LANES:
            blocked = False
            for e in elements:
                kind, ex, ez = e[0], e[1], e[2]
                if any(abs(zz - ez) < 3.0 for zz in zs) and abs(x - ex) < COIN_CLEAR.get(kind, 99.0):
                    blocked = True
            if not blocked:
                free.append(x)
        if not free:
            z += 5.0
            continue
        x = rng.choice(free)
        placed += [{"template": "templates/Coin.json", "name": "Coin %d" % round(zz), "position": r2([x, 0, zz])}
                   for zz in zs]
        z += rng.uniform(24, 38)
    return obj("Coins", [0, 0, 0], children=placed)


# ---------------------------------------------------------------- movers
# Scenery that moves: windmills, wind pumps and pinwheels turning, trees
# swaying, balloons bobbing, and a patrolling obstacle that rolls across the
# road in a free stretch of the longer tracks. Self-contained: reads only
# the level's length and the kind, x and z of its elements.
PATROL_REACH = 3.6     # the patrol crosses x = -3.6 .. 3.6: a car's width and more from each barrier
PATROL_ROOM = 26.0     # free road it needs along the track (13 units each side of it)
MOVER_KINDS = {
    "Meadow": {"far": "Windmill", "near": "SwayTree", "patrol": None},
    "Canyon": {"far": "WindPump", "near": None, "patrol": "Boulder"},
    "Candy": {"far": "Pinwheel", "near": "Balloon", "patrol": "Gumball"},
    "Snow": {"far": "WindTurbine", "near": "SwayPine", "patrol": "Snowball"},
    "Night": {"far": "Searchlight", "near": "NeonWheel", "patrol": "NeonBall"},
    "Beach": {"far": "Lighthouse", "near": "SwayPalm", "patrol": "BeachBall"},
}


def ping_pong(a, b):
    """A curve from a to b over 0..1 with flat ends, read back and forth."""
    return {"keys": [[0, a, 0, 0], [1, b, 0, 0]]}


def blades(count, radius, size, mats, name="Blade"):
    out = []
    for i in range(count):
        a = 360.0 * i / count
        r = math.radians(a)
        out.append(obj("%s %d" % (name, i + 1), [-math.sin(r) * radius, math.cos(r) * radius, 0], size,
                       [mesh("box", mats[i % len(mats)])], rot=[0, 0, a]))
    return out


def write_mover_templates():
    template("Windmill", {
        "name": "Windmill",
        "children": [
            obj("Tower", [0, 4.5, 0], [2.6, 9, 2.6], [mesh("cylinder", mat("Meadow", "Wall"), True)]),
            obj("Cap", [0, 9.4, 0], [3.0, 1.6, 3.0], [mesh("sphere", mat("Meadow", "Roof"))]),
            obj("Door", [0, 0.9, -1.28], [0.9, 1.8, 0.1], [mesh("box", mat("Meadow", "Trunk"))]),
            obj("Hub", [0, 8.6, -1.6], [0.8, 0.8, 0.8], [mesh("sphere", mat("Meadow", "Trunk"))]),
            # Sails face the road (-z) and turn about their hub.
            obj("Sails", [0, 8.6, -1.75], comps=[{"type": "ObjectRotate", "axisRotation": [0, 0, 55]}],
                children=blades(4, 2.6, [0.9, 4.6, 0.08], [mat("Meadow", "BarrierA"), mat("Meadow", "CurbA")])),
        ]})
    template("SwayTree", {
        "name": "Sway Tree",
        "children": [
            obj("Trunk", [0, 1.1, 0], [0.5, 2.2, 0.5], [mesh("cylinder", mat("Meadow", "Trunk"))]),
            # The canopy pivots at the top of the trunk; the sway sets its rotation.
            obj("Canopy", [0, 2.1, 0], comps=[{"type": "ObjectSway", "swayCurveZ": ping_pong(-1, 1),
                                                "swayCurveX": ping_pong(0.4, -0.4), "swayIntensity": [3, 0, 6]}],
                children=[
                    obj("Crown", [0, 0.9, 0], [2.6, 2.4, 2.6], [mesh("sphere", mat("Meadow", "LeafA"), True)]),
                    obj("Top", [0.2, 2.0, 0.1], [1.6, 1.5, 1.6], [mesh("sphere", mat("Meadow", "LeafB"))]),
                ]),
        ]})
    template("WindPump", {
        "name": "Wind Pump",
        "children": [
            obj("Pole", [0, 4.5, 0], [0.35, 9, 0.35], [mesh("cylinder", mat("Canyon", "BarrierA"))]),
            obj("Tank", [1.4, 1.0, 0.6], [2.0, 2.0, 2.0], [mesh("cylinder", mat("Canyon", "Roof"), True)]),
            obj("Vane", [0, 9, 1.3], [0.08, 1.0, 2.0], [mesh("box", mat("Canyon", "BarrierB"))]),
            obj("Rotor", [0, 9, -0.4], comps=[{"type": "ObjectRotate", "axisRotation": [0, 0, 140]}],
                children=blades(8, 0.95, [0.35, 1.5, 0.05], [mat("Canyon", "BarrierA"), mat("Canyon", "Accent")])),
        ]})
    template("Pinwheel", {
        "name": "Pinwheel",
        "children": [
            obj("Stick", [0, 2.4, 0], [0.22, 4.8, 0.22], [mesh("cylinder", mat("Candy", "Trunk"))]),
            obj("Wheel", [0, 4.8, -0.2], comps=[{"type": "ObjectRotate", "axisRotation": [0, 0, -110]}],
                children=blades(4, 1.0, [1.0, 2.0, 0.06], [mat("Candy", "LeafA"), mat("Candy", "Accent"),
                                                           mat("Candy", "LeafB"), mat("Candy", "AccentB")])
                + [obj("Pin", [0, 0, -0.06], [0.35, 0.35, 0.1], [mesh("sphere", mat("Candy", "Wall"))])]),
        ]})
    template("Balloon", {
        "name": "Balloon",
        "children": [
            obj("Peg", [0, 0.15, 0], [0.3, 0.3, 0.3], [mesh("box", mat("Candy", "Checker"))]),
            obj("Float", [0, 0, 0], comps=[{"type": "ObjectMove", "moveCurveY": ping_pong(0, 1), "amplifyY": 0.9,
                                            "timeY": 2}],
                children=[
                    obj("String", [0, 2.0, 0], [0.04, 3.6, 0.04], [mesh("cylinder", mat("Candy", "Wall"))]),
                    obj("Ball", [0, 4.5, 0], [1.5, 1.8, 1.5], [mesh("sphere", mat("Candy", "LeafA"), True)]),
                ]),
        ]})
    # Rolls across the road and back, over and over: a kinematic body that
    # pushes what it meets and announces the hit like any obstacle.
    template("Patrol", {
        "name": "Patrol",
        "components": [{"type": "WaypointPatrol", "agent": {"ref": "ball"}, "pathWaypoints": {"ref": "path"},
                        "restartPosition": True, "speed": 3.2, "rotationSpeed": 0}],
        "children": [
            {"id": "ball", "name": "Ball", "position": [-PATROL_REACH, 0.8, 0], "layer": "TrackElements",
             "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                            {"type": "SphereCollider", "radius": 0.5}, {"type": "Obstacle"}],
             "scale": [1.6, 1.6, 1.6],
             "children": [
                 obj("Roll", [0, 0, 0], comps=[{"type": "ObjectRotate", "axisRotation": [0, 0, -140]}],
                     children=[obj("Body", [0, 0, 0], [1, 1, 1], [mesh("sphere", mat("Canyon", "Rock"), True)]),
                               obj("Band", [0, 0, 0], [1.04, 0.3, 1.04], [mesh("sphere", mat("Canyon", "RockB"))])]),
             ]},
            {"id": "path", "name": "Path", "children": [
                obj("Across", [PATROL_REACH, 0.8, 0]), obj("Back", [-PATROL_REACH, 0.8, 0])]},
        ]})


    # Snow: a three-bladed turbine far out, pines whose tops sway.
    template("WindTurbine", {
        "name": "Wind Turbine",
        "children": [
            obj("Mast", [0, 7, 0], [0.7, 14, 0.7], [mesh("cylinder", mat("Snow", "Wall"), True)]),
            obj("Nacelle", [0, 14.2, 0.3], [1.0, 1.0, 2.2], [mesh("box", mat("Snow", "Wall"))]),
            obj("Rotor", [0, 14.2, -0.9], comps=[{"type": "ObjectRotate", "axisRotation": [0, 0, 70]}],
                children=blades(3, 2.9, [0.5, 5.6, 0.08], [mat("Snow", "Wall")])
                + [obj("Hub", [0, 0, -0.1], [0.8, 0.8, 0.6], [mesh("sphere", mat("Snow", "AccentB"))])]),
        ]})
    template("SwayPine", {
        "name": "Sway Pine",
        "children": [
            obj("Trunk", [0, 0.6, 0], [0.45, 1.2, 0.45], [mesh("cylinder", mat("Snow", "Trunk"))]),
            obj("Low", [0, 1.6, 0], [2.4, 1.3, 2.4], [mesh("box", mat("Snow", "LeafA"), True)], rot=[0, 45, 0]),
            obj("Crown", [0, 2.2, 0], comps=[{"type": "ObjectSway", "swayCurveZ": ping_pong(-1, 1),
                                               "swayCurveX": ping_pong(0.5, -0.5), "swayIntensity": [3, 0, 5]}],
                children=[
                    obj("Mid", [0, 0.4, 0], [1.7, 1.1, 1.7], [mesh("box", mat("Snow", "LeafA"))], rot=[0, 20, 0]),
                    obj("Tip", [0, 1.3, 0], [1.0, 0.9, 1.0], [mesh("box", mat("Snow", "LeafB"))], rot=[0, 45, 0]),
                ]),
        ]})
    # Night city: searchlights sweeping the sky, neon wheels on poles.
    template("Searchlight", {
        "name": "Searchlight",
        "children": [
            obj("Base", [0, 0.6, 0], [2.2, 1.2, 2.2], [mesh("cylinder", mat("Night", "Checker"), True)]),
            obj("Head", [0, 1.5, 0], comps=[{"type": "ObjectRotate", "axisRotation": [0, 35, 0]}],
                children=[
                    obj("Lamp", [0, 0.3, 0], [1.4, 1.0, 1.4], [mesh("sphere", mat("Night", "AccentB"))]),
                    obj("Beam", [0, 9.0, 3.2], [0.8, 18.0, 0.8], [mesh("cylinder", mat("Night", "AccentB"))],
                        rot=[20, 0, 0]),
                ]),
        ]})
    template("NeonWheel", {
        "name": "Neon Wheel",
        "children": [
            obj("Pole", [0, 2.2, 0], [0.2, 4.4, 0.2], [mesh("cylinder", mat("Night", "Checker"))]),
            obj("Wheel", [0, 4.6, -0.2], comps=[{"type": "ObjectRotate", "axisRotation": [0, 0, 90]}],
                children=blades(6, 0.8, [0.25, 1.3, 0.06], [mat("Night", "Accent"), mat("Night", "Roof")])
                + [obj("Pin", [0, 0, -0.06], [0.4, 0.4, 0.1], [mesh("sphere", mat("Night", "AccentB"))])]),
        ]})
    # Beach: a lighthouse whose lamp turns, palms whose crowns sway.
    template("Lighthouse", {
        "name": "Lighthouse",
        "children": [
            obj("Tower", [0, 6, 0], [3.0, 12, 3.0], [mesh("cylinder", mat("Beach", "Wall"), True)]),
            obj("Band Low", [0, 3.5, 0], [3.06, 1.6, 3.06], [mesh("cylinder", mat("Beach", "Accent"))]),
            obj("Band High", [0, 8.5, 0], [3.06, 1.6, 3.06], [mesh("cylinder", mat("Beach", "Accent"))]),
            obj("Gallery", [0, 12.2, 0], [3.8, 0.4, 3.8], [mesh("cylinder", mat("Beach", "Checker"))]),
            obj("Light", [0, 13.2, 0], comps=[{"type": "ObjectRotate", "axisRotation": [0, 60, 0]}],
                children=[obj("Lamp", [0, 0, 0], [1.6, 1.6, 1.6], [mesh("sphere", mat("Beach", "AccentB"))]),
                          obj("Beam", [0, 0, 3.5], [0.5, 0.5, 6.0], [mesh("box", mat("Beach", "Foam"))])]),
            obj("Roof", [0, 14.3, 0], [2.2, 0.9, 2.2], [mesh("sphere", mat("Beach", "Accent"))]),
        ]})
    leaves = []
    for i in range(6):
        a = i * 60.0
        leaves.append(obj("Leaf %d" % i, [0.9 * math.sin(math.radians(a)), 0.2, 0.9 * math.cos(math.radians(a))],
                          [0.55, 0.1, 2.2], [mesh("box", mat("Beach", "LeafA" if i % 2 else "LeafB"), i == 0)],
                          rot=[18, a, 0]))
    template("SwayPalm", {
        "name": "Sway Palm",
        "children": [
            obj("Trunk Low", [0.0, 1.0, 0], [0.5, 1.0, 0.5], [mesh("capsule", mat("Beach", "Trunk"), True)], rot=[0, 0, -6]),
            obj("Trunk High", [0.35, 3.1, 0], [0.42, 1.1, 0.42], [mesh("capsule", mat("Beach", "Trunk"))], rot=[0, 0, -14]),
            obj("Crown", [0.6, 4.6, 0], comps=[{"type": "ObjectSway", "swayCurveZ": ping_pong(-1, 1),
                                                 "swayCurveX": ping_pong(0.6, -0.6), "swayIntensity": [4, 0, 7]}],
                children=leaves + [obj("Coconuts", [0, -0.1, 0], [0.6, 0.45, 0.6], [mesh("sphere", mat("Beach", "Trunk"))])]),
        ]})


def mover_recolour(kind, pal):
    k = {
        "Snowball": {"Ball/Roll/Body": "Wall", "Ball/Roll/Band": "Rock"},
        "NeonBall": {"Ball/Roll/Body": "Accent", "Ball/Roll/Band": "AccentB"},
        "BeachBall": {"Ball/Roll/Body": "Accent", "Ball/Roll/Band": "AccentB"},
        "SwayTree": {"Trunk": "Trunk", "Canopy/Crown": "LeafA", "Canopy/Top": "LeafB"},
        "Boulder": {"Ball/Roll/Body": "Rock", "Ball/Roll/Band": "RockB" if "RockB" in PALETTES[pal] else "Rock"},
        "Gumball": {"Ball/Roll/Body": "LeafA", "Ball/Roll/Band": "Wall"},
    }.get(kind, {})
    return {"%s:MeshRenderer" % child: {"sharedMaterials": [mat(pal, key)]} for child, key in k.items()}


def patrol_stretch(length, elements):
    """The middle of the longest stretch of road with nothing on it, if one
    is long enough, away from the start and the finish."""
    zs = sorted([-1e9] + [e[2] for e in elements] + [1e9])
    best = None
    for a, b in zip(zs, zs[1:]):
        lo, hi = max(a, 45.0), min(b, length - 35.0)
        if hi - lo >= PATROL_ROOM and (best is None or hi - lo > best[1] - best[0]):
            best = (lo, hi)
    return None if best is None else round((best[0] + best[1]) / 2, 1)


def movers(name, pal, length, elements):
    kinds = MOVER_KINDS[pal]
    rng = random.Random("movers " + name)
    items = []
    # Tall turning things far out on both sides, behind the other dressing.
    z = 30.0
    side = 1
    while z < length + 60:
        s = rng.uniform(0.9, 1.15)
        items.append({"template": "templates/tracks/%s.json" % kinds["far"], "name": kinds["far"],
                      "position": r2([side * rng.uniform(44, 52), 0, z]), "scale": r2([s, s, s])})
        side = -side
        z += rng.uniform(45, 65)
    # Small movers just outside the barriers, kept off the start and the finish.
    if kinds["near"]:
        z = 28.0
        while z < length - 20:
            x = rng.choice((-1, 1)) * rng.uniform(8.6, 9.4)
            o = {"template": "templates/tracks/%s.json" % kinds["near"], "name": kinds["near"],
                 "position": r2([x, 0, z])}
            ov = mover_recolour(kinds["near"], pal)
            if kinds["near"] == "SwayTree":
                # Neighbours lean out of step, some harder than others.
                c = rng.choice((1, -1))
                ov["Canopy:ObjectSway"] = {"swayCurveZ": ping_pong(-c, c), "swayIntensity": r2([3, 0, rng.uniform(4, 7)])}
            if kinds["near"] == "Balloon":
                ov["Float/Ball:MeshRenderer"] = {"sharedMaterials": [mat(pal, rng.choice(("LeafA", "LeafB", "Accent", "Roof")))]}
                ov["Float:ObjectMove"] = {"timeY": rng.choice((2, 3))}
            if ov:
                o["overrides"] = ov
            items.append(o)
            z += rng.uniform(22, 34)
    if kinds["patrol"]:
        at = patrol_stretch(length, elements)
        if at is not None:
            items.append({"template": "templates/tracks/Patrol.json", "name": "%s Patrol" % kinds["patrol"],
                          "position": [0, 0, at], "overrides": mover_recolour(kinds["patrol"], pal)})
    return obj("Movers", [0, 0, 0], children=items)


def ai_paths(name, length, elements, gates, forks):
    """Spline objects and their switchers. `gates` is [(z, left kind, right
    kind)]; `forks` is [(z, [(x at the fork, lanes, boosters to take), ...])]
    where the first lane entry of each path that lies at a gate's z decides
    which gate it takes (x < 0 the left). A path runs to the end of the
    run-out, so an AI racer that missed a switcher still has a way."""
    objs, lines = [], []
    kinds = sorted(gates)
    for fi, (fz, paths) in enumerate(forks):
        ids = []
        for pi, (x0, lanes, takes) in enumerate(paths):
            # The kind it drives after the next gate decides what it steers round.
            kind = "Car"
            prev = [g for g in kinds if g[0] <= fz]
            if prev:
                gz, left, right = prev[-1]
                kind = left if interp(lanes or [(gz, x0)], gz) < 0 else right
            nxt = [g for g in kinds if g[0] > fz]
            if nxt:
                gz, left, right = nxt[0]
                gx = interp([(fz, x0)] + lanes, gz)
                kind = left if gx < 0 else right
            sid = "path-%d-%d" % (fi, pi)
            pts = plan_line(kind, x0, fz, length, lanes, elements, list(takes))
            until = forks[fi + 1][0] if fi + 1 < len(forks) else length
            lines.append((sid, kind, pts, fz, until))
            objs.append({"name": "Path %d %s" % (fi, "abc"[pi]), "id": sid,
                         "components": [{"type": "Spline", "points": [r2(q) for q in pts]}]})
            ids.append(sid)
        objs.append(spline_switch(fz, ids, depth=12.0 if fi == 0 else 2.0))
    check_lines(name, elements, lines)
    return objs


# ---------------------------------------------------------------- levels
def banding_object(banding):
    """The level's own rubber-banding (LevelHandicap): `banding` is a pair of
    key lists, by the rival's progress and by its lead over the player."""
    by_progress, by_lead = banding
    return {"name": "Rubber Banding",
            "components": [{"type": "LevelHandicap", "handicapCurveByProgress": {"keys": by_progress},
                            "handicapCurveByLead": {"keys": by_lead}}]}


def level(name, pal, length, elements, gates, forks, ai, kinds, seed, piles=(), banding=None, extras=()):
    """`banding`: the level's own rubber-banding curves (see banding_object);
    `extras`: further objects for the scene (rows of coins on a line, ...)."""
    rng = random.Random(seed)
    p = PALETTES[pal]
    objs = [
        {"name": "Sun", "rotation": p["sun"]["rotation"],
         "components": [{"type": "Light", "color": p["sun"]["color"], "intensity": p["sun"]["intensity"],
                         "ambientColor": p["sun"]["ambient"], "ambientGroundColor": p["sun"]["ground"],
                         "shadowStrength": 0.45},
                        {"type": "RenderSettings", "skyGradient": True, "skyTopColor": p["sky"]["top"],
                         "skyHorizonColor": p["sky"]["horizon"], "fog": True, "fogColor": p["sky"]["fog"],
                         "fogStart": p["sky"]["fogStart"], "fogEnd": p["sky"]["fogEnd"]}]},
    ]
    objs += ground(pal, length)
    objs.append(checker_strip("Start Line", pal, 2.5))
    objs.append(place("StartGate", pal, [0, 0, 3.2], name="Start Gate"))
    objs.append(checker_strip("Finish Line", pal, length))
    # Stretched upward so the banner clears the chase camera as it crosses.
    objs.append({"template": "templates/Finish.json", "name": "Finish", "position": [0, 0, length],
                 "scale": [1, 1.9, 1]})
    for kind, x, z in elements:
        objs.append(element(kind, x, z, pal))
    for z, left, right in gates:
        objs.append(transformer(z, left, right))
    # The gates keep their stretch of road to themselves.
    placed = elements + [("Transformer", 0.0, z) for z, _, _ in gates]
    objs.append(coins(name, length, placed))
    objs.append(movers(name, pal, length, placed))
    objs += ai_paths(name, length, elements, gates, forks)
    for pname, x, z, slices in piles:
        objs += pile(pname, x, z, slices, pal)
    objs += racers(ai)
    objs += list(extras)
    if banding:
        objs.append(banding_object(banding))
    # The rig stands on the player's grid slot, turned a little so the
    # opening shot looks down the track rather than into the scenery.
    objs.append({"template": "templates/LevelCameras.json", "name": "Level Cameras", "position": [-1.5, 0, 0],
                 "rotation": [0, 24, 0],
                 "overrides": {"CamerasManager": {"_player": {"ref": "human", "component": "Player"}},
                               # The end shot looks back at the racer, over the road and short of the run-out's end.
                               "End Level View:VirtualCamera": {"lookAt": {"ref": "human"},
                                                                "confineMax": [4.4, 60, length + RUNOUT - 6]}}})
    objs.append({"template": "templates/LevelHUD.json", "name": "Level HUD"})
    objs.append(scenery(pal, length, rng, kinds))
    write("scenes/%s.scene.json" % name, {"objects": objs})


GRID = [("Blue", -4.5, 2.0, "blue"), ("Green", 1.5, 2.0, "green"), ("Yellow", 4.5, 0.0, "yellow")]
# The pile by the start line, in the opening shot: its slices come down one
# after another while the racers wait on the grid.
START_PILE = ("Slice Pile", -8.8, 9.0, 6)


def track01():
    """A gentle meadow run. A car or a rocket first: the rocket's lane on the
    right is open with a pad, the left has crates. Then a flyer over a
    barricaded, walled left half, or a car through the crates on the right.
    Then open road to the line."""
    L = 400
    e = [("Booster", -1.5, 20),
         ("Obstacle", -3.5, 72), ("Obstacle", -1.5, 95), ("Obstacle", -4.0, 118), ("Booster", 3.0, 100),
         ("Booster", -4.5, 132),
         ("Barricade", -3.2, 190), ("Wall", -2.0, 210), ("Barricade", -3.2, 232),
         ("Obstacle", 2.5, 195), ("Obstacle", 4.5, 214), ("Obstacle", 1.5, 236), ("Booster", 3.5, 248)]
    gates = [(45, "Car", "Rocket"), (168, "Flyer", "Car")]
    forks = [
        (1, [(-3.0, [(45, -3.0), (70, -0.5), (120, -1.5), (132, -4.5)], [20, 132]),
             (3.0, [(45, 3.0), (100, 3.0), (135, 3.0)], [100]),
             (1.5, [(45, 2.0), (100, 3.0), (130, 2.5)], [100])]),
        (140, [(-3.0, [(168, -3.0), (240, -3.0)], []),
               (3.0, [(168, 3.0), (205, 3.0), (225, 3.5), (248, 3.5)], [248]),
               (-2.5, [(168, -2.5), (240, -2.5)], [])]),
    ]
    level("Track01", "Meadow", L, e, gates, forks, GRID,
          [("Tree", 1.0), ("Tree", 1.2), ("Rock", 0.9), ("House", 1.0), ("Flag", 1.0), ("Pine", 1.1)], 11,
          piles=[START_PILE], banding=rubber_band(BAND["Track01"]))


def track02():
    """A sunset canyon with turrets. A rocket down the open right, not a tank
    through the barricades and the wall on the left. Then barricades across
    the whole road: a car ploughs them, a flyer passes over. Last, a short
    open dash: a rocket on the right again, and pads to the line."""
    L = 390
    e = [("Obstacle", 1.5, 25), ("Obstacle", -4.0, 30),
         ("Barricade", -3.2, 75), ("Wall", -2.0, 100), ("Barricade", -3.2, 122), ("Obstacle", -1.5, 140),
         ("Booster", 3.5, 95),
         ("Barricade", -4.2, 184), ("Barricade", 0.0, 185), ("Barricade", 4.2, 186),
         ("Barricade", -4.2, 214), ("Barricade", 0.0, 215), ("Barricade", 4.2, 216),
         ("Obstacle", -2.0, 230), ("Obstacle", 2.5, 232),
         ("Barricade", -4.2, 246), ("Barricade", 0.0, 247), ("Barricade", 4.2, 248),
         ("Booster", -3.0, 292), ("Obstacle", 3.0, 305),
         ("Booster", 3.2, 336), ("Booster", -3.2, 362), ("Obstacle", -1.5, 336)]
    gates = [(50, "Tank", "Rocket"), (165, "Car", "Flyer"), (270, "Tank", "Rocket")]
    forks = [
        (1, [(3.0, [(50, 3.0), (95, 3.5), (150, 3.0)], [95]),
             (2.0, [(50, 2.5), (95, 3.5), (150, 3.0)], [95]),
             (-3.0, [(50, -3.0), (150, -3.0)], [])]),
        (140, [(3.0, [(165, 3.0), (250, 3.0)], []),
               (2.0, [(165, 2.0), (250, 1.0)], []),
               (-3.0, [(165, -3.0), (178, 0.0), (250, 0.0)], [])]),
        (250, [(3.0, [(270, 3.0), (320, 1.5)], []),
               (2.0, [(270, 2.5), (320, 1.5)], []),
               (-3.0, [(270, -3.0), (292, -3.0)], [292])]),
    ]
    level("Track02", "Canyon", L, e, gates, forks,
          [("Orange", -4.5, 2.0, "orange"), ("Purple", 1.5, 2.0, "purple"), ("Blue", 4.5, 0.0, "blue")],
          [("Mesa", 1.0), ("Cactus", 1.0), ("Cactus", 1.2), ("Rock", 1.1), ("Billboard", 1.0)], 22,
          piles=[START_PILE], banding=rubber_band(BAND["Track02"]))


def track03():
    """Candy city, every kind. A car for the pad on the right, not a flyer
    over it; a tank through three rows of barricades, not a car; a rocket
    down the open right, not a tank; and at the end a flyer over the crate
    maze, not a rocket into it."""
    L = 380
    e = [("Booster", 0.0, 22),
         ("Booster", 3.5, 85), ("Obstacle", 1.0, 100), ("Obstacle", 4.5, 122),
         ("Wall", -2.0, 75), ("Barricade", -3.5, 105),
         ("Barricade", -4.2, 172), ("Barricade", 0.0, 173), ("Barricade", 4.2, 174),
         ("Barricade", -4.2, 196), ("Barricade", 0.0, 197), ("Barricade", 4.2, 198),
         ("Wall", 2.0, 212),
         ("Barricade", -4.2, 226), ("Barricade", 0.0, 227), ("Barricade", 4.2, 228),
         # Crates between the rows, on the line of a racer that never steers.
         ("Obstacle", -1.5, 185), ("Obstacle", -1.5, 240),
         ("Booster", -3.0, 282), ("Obstacle", -1.5, 270), ("Obstacle", -4.0, 296), ("Obstacle", -1.0, 305),
         ("Obstacle", -3.0, 342), ("Obstacle", 0.0, 350), ("Obstacle", 3.0, 344), ("Obstacle", -1.5, 362),
         ("Obstacle", 1.5, 366), ("Obstacle", 4.5, 358), ("Obstacle", -4.5, 356)]
    gates = [(45, "Flyer", "Car"), (150, "Car", "Tank"), (255, "Tank", "Rocket"), (325, "Rocket", "Flyer")]
    forks = [
        (1, [(3.0, [(45, 3.0), (85, 3.5)], [22, 85]),
             (2.0, [(45, 2.0), (85, 3.5)], [85]),
             (-3.0, [(45, -3.0), (120, -3.0)], [])]),
        (125, [(3.0, [(150, 3.0), (240, 3.0)], []),
               (2.0, [(150, 2.5), (240, 2.0)], []),
               (-3.0, [(150, -3.0), (162, 0.0), (240, 0.0)], [])]),
        (235, [(3.0, [(255, 3.0), (315, 3.0)], []),
               (2.0, [(255, 2.5), (315, 2.5)], []),
               (-3.0, [(255, -3.0), (282, -3.0), (315, -2.5)], [282])]),
        (305, [(3.0, [(325, 3.0), (370, 3.0)], []),
               (2.5, [(325, 2.5), (370, 1.0)], []),
               (-3.0, [(325, -3.0), (370, -3.0)], [])]),
    ]
    level("Track03", "Candy", L, e, gates, forks,
          [("Lemon", -4.5, 2.0, "yellow"), ("Teal", 1.5, 2.0, "green"), ("Violet", 4.5, 0.0, "purple")],
          [("Tower", 1.0), ("Lollipop", 1.0), ("Lollipop", 1.3), ("Tree", 1.0), ("Rock", 0.8)], 33,
          piles=[START_PILE], banding=rubber_band(BAND["Track03"]))


# ---------------------------------------------------------------- levels past the first three
# They are laid out section by section from the start line on. A section is
# a stretch of road of about 120 units with one idea: a pair of gates and
# what follows it, where each kind does well or badly, or a run of pads.
# Each adds its pieces, its gate pair and the AI racers' paths through it
# (three per switcher: a strong one, a middling one and a weak one, handed
# out at random, so the rivals differ from race to race).


def side(s):
    """+1 for "right" (x > 0, the right gate), -1 for "left"."""
    return 1 if s == "right" else -1


def pair(s, this, other):
    """The (left, right) kinds of a pair that gives `this` on side `s`."""
    return (other, this) if s > 0 else (this, other)


def coin_line(points, spacing=COIN_STEP):
    """Coins every `spacing` units along a line of (x, z) points: a line that
    is worth driving, off the obvious one."""
    out = []
    for (xa, za), (xb, zb) in zip(points, points[1:]):
        n = max(1, int(round(math.hypot(xb - xa, zb - za) / spacing)))
        for i in range(n):
            t = i / n
            out.append([xa + t * (xb - xa), za + t * (zb - za)])
    out.append(list(points[-1]))
    return [{"template": "templates/Coin.json", "name": "Coin %d" % round(z), "position": r2([x, 0, z])}
            for x, z in out]


class Course:
    """A level being laid out: the pieces, gate pairs, AI forks and extra
    objects of its sections, and the z where the next section starts."""

    def __init__(self, start=28.0):
        # Room after the grid: the racers spread out before the first pair,
        # so nobody is shoved through the wrong gate in the crowd.
        self.z = start
        self.elements, self.gates, self.forks, self.extras = [], [], [], []
        self.coin_rows = []

    def fork(self, paths):
        # The first switcher lies over the grid; the rest at their section's start.
        fz = 1 if not self.forks else self.z + 2
        self.forks.append((fz, paths))

    def rocket_run(self, rocket, other, crates=3):
        """A rocket down an open side with a pad on it, or `other` through
        crates on the other side, with a pad at their end."""
        s = side(rocket)
        g = self.z + 18
        self.gates.append((g,) + pair(s, "Rocket", other))
        e = [("Booster", 3.3 * s, g + 42),
             ("Obstacle", -1.5 * s, g + 28), ("Obstacle", -4.2 * s, g + 52), ("Obstacle", -1.5 * s, g + 80),
             ("Booster", -4.3 * s, g + 66)]
        if s < 0:
            # Inside the rocket's open left lane, where a racer that never
            # steers drives: the rocket's line passes them, the idle one does not.
            e += [("Obstacle", -1.1, g + 22), ("Obstacle", -1.1, g + 62)]
        if crates > 3:
            e += [("Obstacle", -4.0 * s, g + 100)]
        if crates > 4:
            # A late crate on the rocket's side: it has to start its turn early.
            e += [("Obstacle", 2.0 * s, g + 96)]
        self.elements += e
        self.fork([(3.0 * s, [(g, 3.0 * s), (g + 42, 3.3 * s), (g + 104, 3.0 * s)], [g + 42]),
                   (-3.0 * s, [(g, -3.0 * s), (g + 66, -4.3 * s), (g + 104, -3.0 * s)], [g + 66]),
                   (2.0 * s, [(g, 2.0 * s), (g + 104, 1.5 * s)], [])])
        self.z = g + 108

    def tank_field(self, tank, other="Car", rows=3):
        """Rows of barricades on one side that a tank shoots away, or a car
        weaving through crates on the other, a pad on the way."""
        s = side(tank)
        g = self.z + 18
        self.gates.append((g,) + pair(s, "Tank", other))
        self.elements += [("Barricade", 3.3 * s, g + 30 + 28 * i) for i in range(rows)]
        self.elements += [("Obstacle", -1.5 * s, g + 36), ("Obstacle", -4.4 * s, g + 62),
                          ("Booster", -3.2 * s, g + 80), ("Obstacle", -1.2 * s, g + 98)]
        if s < 0:
            # Between the barricades and the middle: the line of a racer that never steers.
            self.elements += [("Obstacle", -1.0, g + 44)]
        self.fork([(3.3 * s, [(g, 3.0 * s), (g + 30, 3.3 * s), (g + 104, 3.3 * s)], []),
                   (-3.0 * s, [(g, -3.0 * s), (g + 80, -3.2 * s), (g + 104, -3.5 * s)], [g + 80]),
                   (-2.5 * s, [(g, -2.5 * s), (g + 104, -2.5 * s)], [])])
        self.z = g + 108

    def flyer_maze(self, flyer, other, rows=3):
        """A maze of crates across the whole road and a wall behind it: a
        flyer passes over it all, `other` has to find its way through."""
        s = side(flyer)
        g = self.z + 18
        self.gates.append((g,) + pair(s, "Flyer", other))
        # Rows that leave one gap each, on alternate sides: a slalom for
        # whatever drives on the road.
        layouts = [(-4.6, -1.5), (1.5, 4.6)]
        # The wall first: crates shoved into a wall that still stands would
        # hold a car against it for good.
        self.elements += [("Wall", -2.0 * s, g + 24)]
        for i in range(rows):
            self.elements += [("Obstacle", x, g + 46 + 20 * i) for x in layouts[i % len(layouts)]]
        self.fork([(3.0 * s, [(g, 3.0 * s), (g + 104, 3.0 * s)], []),
                   (-3.0 * s, [(g, -3.0 * s), (g + 104, -2.0 * s)], []),
                   (-2.0 * s, [(g, -2.0 * s), (g + 104, -1.0 * s)], [])])
        self.z = g + 56 + 20 * rows

    def barricade_rows(self, left, right, rows=2):
        """Barricades right across the road and a wall: a tank shoots them
        apart, a flyer passes over, a car ploughs through."""
        g = self.z + 18
        self.gates.append((g, left, right))
        # The wall first, as in the maze: boxes shoved into a standing wall pin a car.
        self.elements += [("Wall", 2.0 if rows % 2 else -2.0, g + 24)]
        for i in range(rows):
            self.elements += [("Barricade", x, g + 46 + 26 * i) for x in (-4.2, 0.0, 4.2)]
        self.fork([(3.0, [(g, 3.0), (g + 96, 3.0)], []),
                   (-3.0, [(g, -3.0), (g + 96, -3.0)], []),
                   (2.0, [(g, 2.0), (g + 96, 1.5)], [])])
        self.z = g + 56 + 26 * rows

    def pad_run(self, first="left", pads=3):
        """No gates: pads on a zigzag, coins on the line through them."""
        s = side(first)
        z0 = self.z + 16
        pts = []
        for i in range(pads):
            x = 3.2 * s * (1 if i % 2 == 0 else -1)
            self.elements.append(("Booster", x, z0 + 26 * i))
            pts.append((x, z0 + 26 * i))
            if x > 0:
                # Abreast of a pad on the right: a crate for whoever keeps left of the middle.
                self.elements.append(("Obstacle", -1.5, z0 + 26 * i))
        self.coin_rows.append([(pts[0][0], pts[0][1] - 10)] + pts)
        self.z = z0 + 26 * pads

    def open_road(self, length=44):
        """Nothing on the road: room for the level's patrol."""
        self.z += length

    def build(self, name, pal, grid, kinds, seed, banding=None, finish_after=14):
        length = round(self.z + finish_after)
        extras = []
        for row in self.coin_rows:
            extras += coin_line(row)
        level(name, pal, length, self.elements, self.gates, self.forks, grid, kinds, seed,
              piles=[START_PILE], banding=banding, extras=[obj("Coin Lines", [0, 0, 0], children=extras)] + self.extras)


# The rivals' pace per level, a factor on every rival's speed each physics
# step (0.9995 settles at about 2.5 % under its vehicle's speed): lower
# is kinder. The layout sets how much a good line gains over a poor one,
# the pace how quick the rivals are on theirs: together they make the
# difficulty curve, tuned with racer --stats 50 (the first level's rivals are
# quick, but its gates are forgiving: a player who steers wins, one who never
# steers mostly comes in last).
BAND = {"Track01": 0.9995, "Track02": 0.9970, "Track03": 0.9986,
        "Track04": 0.9979, "Track05": 0.9969, "Track06": 0.9988, "Track07": 0.9995, "Track08": 0.9972,
        "Track09": 0.9994, "Track10": 0.9988, "Track11": 0.9997, "Track12": 0.9989}


def rubber_band(pace, sprint=0.0, reach=0.03):
    """The level's rubber-banding: every rival at `pace`, and a rival more
    than 1.5 % of the track behind the player catching up the harder the
    further back it is (at its vehicle's full speed `reach` back, 3 % unless
    told, about 18 % over it 2 % further). One ahead is never held back: a
    player slower than the rivals' pace stays behind, a quicker one wins by
    a second or two.

    A rival on the player's own line settles about `reach` behind a player
    at full speed, so one that never steers would beat the rivals that
    drive the same slow kinds; where that shows, a shorter `reach` and a
    `sprint` over the last quarter (added to the pace at the line) let them
    past it, and keep the finish close."""
    def behind(factor):
        return round(factor / pace, 5)
    by_progress = [[0, pace], [1, pace]]
    if sprint:
        by_progress = [[0, pace], [0.75, pace], [1, round(pace + sprint, 5)]]
    return (by_progress,
            [[-1, behind(1.004)], [-0.2, behind(1.0035)], [-(reach + 0.02), behind(1.003)], [-reach, behind(1.0)],
             [-0.015, 1.0], [1, 1.0]])


LOOKS = {
    "Meadow": [("Tree", 1.0), ("Tree", 1.2), ("Rock", 0.9), ("House", 1.0), ("Flag", 1.0), ("Pine", 1.1)],
    "Canyon": [("Mesa", 1.0), ("Cactus", 1.0), ("Cactus", 1.2), ("Rock", 1.1), ("Billboard", 1.0)],
    "Candy": [("Tower", 1.0), ("Lollipop", 1.0), ("Lollipop", 1.3), ("Tree", 1.0), ("Rock", 0.8)],
    "Snow": [("Pine", 1.1), ("Pine", 1.3), ("Snowman", 1.0), ("Igloo", 1.0), ("Rock", 1.0), ("Flag", 1.0)],
    "Night": [("Skyscraper", 1.0), ("Skyscraper", 1.3), ("Lamp", 1.0), ("Lamp", 1.0), ("Billboard", 1.0), ("Tree", 0.9)],
    "Beach": [("Palm", 1.0), ("Palm", 1.25), ("Sunshade", 1.0), ("House", 0.9), ("Rock", 0.9)],
}


# Every pair gives a slow kind on the left (a tank or a flyer, 12.5 units a
# second) and a quick one on the right (a car or a rocket), and which is
# better depends on what follows: a racer that never steers keeps left of
# the middle and drives slow kinds all race.
def track04():
    """Snow pass, the first level past the tutorial ones and the one the list
    loops back to: a tank through barricades or a car through crates, a
    snowball rolling across an open stretch, a rocket down the right or a
    flyer over crates, barricade rows a flyer passes over and a car ploughs
    through, and a run of pads the flyer cannot use."""
    c = Course()
    c.tank_field("left")
    c.open_road(44)
    c.rocket_run("right", "Flyer")
    c.barricade_rows("Flyer", "Car")
    c.pad_run("left")
    c.build("Track04", "Snow", [("Frost", -4.5, 2.0, "blue"), ("Pine", 1.5, 2.0, "green"), ("Sleet", 4.5, 0.0, "purple")],
            LOOKS["Snow"], 44, banding=rubber_band(BAND["Track04"], sprint=0.0015, reach=0.025))


def track05():
    """Beach: a rocket down the open right or a tank through crates, pads on
    a zigzag, a flyer over a slalom a rocket has to shove its way through,
    a beach ball on the open road and a second rocket run with a late crate."""
    c = Course()
    c.rocket_run("right", "Tank")
    c.pad_run("right")
    c.flyer_maze("left", "Rocket")
    c.open_road(36)
    c.rocket_run("right", "Flyer", crates=4)
    c.build("Track05", "Beach", [("Coral", -4.5, 2.0, "orange"), ("Surf", 1.5, 2.0, "blue"), ("Sandy", 4.5, 0.0, "yellow")],
            LOOKS["Beach"], 55, banding=rubber_band(BAND["Track05"]))


def track06():
    """Night city: a slalom for a flyer or a rocket, a rocket past four
    crates, tank rows and barricades right across the road."""
    c = Course()
    c.flyer_maze("left", "Rocket")
    c.rocket_run("right", "Flyer", crates=4)
    c.tank_field("left")
    c.barricade_rows("Flyer", "Car")
    c.build("Track06", "Night", [("Neon", -4.5, 2.0, "purple"), ("Volt", 1.5, 2.0, "yellow"), ("Dusk", 4.5, 0.0, "blue")],
            LOOKS["Night"], 66, banding=rubber_band(BAND["Track06"], sprint=0.0015, reach=0.025))


def track07():
    """Windmill valley: the first levels' ideas closer together: a rocket
    or a tank, four rows of barricades, pads, a slalom and barricades for a
    flyer."""
    c = Course()
    c.rocket_run("right", "Tank", crates=4)
    c.tank_field("left", rows=4)
    c.pad_run("left")
    c.flyer_maze("left", "Rocket")
    c.barricade_rows("Flyer", "Car")
    c.build("Track07", "Meadow", [("Clover", -4.5, 2.0, "green"), ("Poppy", 1.5, 2.0, "purple"), ("Daisy", 4.5, 0.0, "yellow")],
            LOOKS["Meadow"], 77, banding=rubber_band(BAND["Track07"]))


def track08():
    """Mesa gauntlet: a rocket run, four rows for a tank, a boulder on the
    open road, a four-row slalom and a last rocket dash."""
    c = Course()
    c.rocket_run("right", "Flyer", crates=4)
    c.tank_field("left", rows=4)
    c.open_road(36)
    c.flyer_maze("left", "Rocket", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.build("Track08", "Canyon", [("Dune", -4.5, 2.0, "orange"), ("Mesa", 1.5, 2.0, "purple"), ("Sage", 4.5, 0.0, "green")],
            LOOKS["Canyon"], 88, banding=rubber_band(BAND["Track08"], sprint=0.0015))


def track09():
    """Blizzard: four pairs with little room between them, the crates
    closer to the lines."""
    c = Course()
    c.rocket_run("right", "Flyer", crates=5)
    c.flyer_maze("left", "Rocket")
    c.tank_field("left", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.build("Track09", "Snow", [("Flurry", -4.5, 2.0, "blue"), ("Glacier", 1.5, 2.0, "purple"), ("Hail", 4.5, 0.0, "green")],
            LOOKS["Snow"], 99, banding=rubber_band(BAND["Track09"]))


def track10():
    """Sugar rush: a four-row slalom, rockets twice, and rows of barricades
    a rocket has to find its way round."""
    c = Course()
    c.flyer_maze("left", "Rocket", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.tank_field("left", other="Rocket", rows=4)
    c.rocket_run("right", "Flyer", crates=5)
    c.build("Track10", "Candy", [("Toffee", -4.5, 2.0, "orange"), ("Mint", 1.5, 2.0, "green"), ("Berry", 4.5, 0.0, "purple")],
            LOOKS["Candy"], 110, banding=rubber_band(BAND["Track10"]))


def track11():
    """Sunset boardwalk: four rows of barricades, a rocket run, a four-row
    slalom a rocket cannot take, and three rows of barricades to finish."""
    c = Course()
    c.tank_field("left", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.flyer_maze("left", "Rocket", rows=4)
    c.barricade_rows("Flyer", "Car", rows=3)
    c.build("Track11", "Beach", [("Reef", -4.5, 2.0, "blue"), ("Shell", 1.5, 2.0, "yellow"), ("Tide", 4.5, 0.0, "green")],
            LOOKS["Beach"], 121, banding=rubber_band(BAND["Track11"]))


def track12():
    """Midnight, the last level: four pairs back to back, each at its
    hardest, rivals as quick as they come."""
    c = Course()
    c.flyer_maze("left", "Rocket", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.tank_field("left", rows=4)
    c.rocket_run("right", "Flyer", crates=5)
    c.build("Track12", "Night", [("Midnight", -4.5, 2.0, "purple"), ("Laser", 1.5, 2.0, "yellow"), ("Comet", 4.5, 0.0, "blue")],
            LOOKS["Night"], 132, banding=rubber_band(BAND["Track12"]))


# Play order. Past the last level the list loops back to LOOP_BACK (0-based),
# so the first levels, which teach the kinds one by one, are not replayed.
LEVELS = ["Track%02d" % i for i in range(1, 13)]
LOOP_BACK = 3


def write_level_list():
    """The levels in build.json after the start-up and main scenes, and in the
    main scene's level system with the loop-back index; the rest of both
    files stays as it is."""
    paths = ["scenes/%s.scene.json" % n for n in LEVELS]
    full = os.path.join(ROOT, "build.json")
    with open(full) as f:
        build = json.load(f)
    build["scenes"] = [p for p in build["scenes"] if not re.match(r"scenes/Track\d+\.scene\.json$", p)] + paths
    write("build.json", build, one_per_line=False)
    full = os.path.join(ROOT, "scenes", "Main.scene.json")
    with open(full) as f:
        text = f.read()
    listed = ",\n".join('            "%s"' % p for p in paths)
    text, n = re.subn(r'"levelScenes": \[[^\]]*\]', '"levelScenes": [\n%s\n          ]' % listed, text)
    text, m = re.subn(r'"loopBackIndex": \d+', '"loopBackIndex": %d' % LOOP_BACK, text)
    if n != 1 or m != 1:
        raise SystemExit("scenes/Main.scene.json: no single LevelSystem with levelScenes and loopBackIndex")
    with open(full, "w") as f:
        f.write(text)


def main():
    write_materials()
    write_templates()
    write_mover_templates()
    track01()
    track02()
    track03()
    track04()
    track05()
    track06()
    track07()
    track08()
    track09()
    track10()
    track11()
    track12()
    write_level_list()


if __name__ == "__main__":
    main()
