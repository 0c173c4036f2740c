"""The six looks: their palettes (one material per colour), the dressing
templates, and the scenery along the sides of a level."""
import json
import math
import os

from .common import ROOT, RUNOUT, mesh, obj, r2, template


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


def scenery(pal, length, rng, kinds, clear=()):
    """Dressing along both sides, denser near the road; nothing on the road,
    nor in the boxes (x0, x1, z0, z1) of `clear` (a piece drawn there is
    left out, so the rest of the dressing stays where it was)."""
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
                    if not any(x0c <= x <= x1c and z0c <= zz <= z1c for x0c, x1c, z0c, z1c in clear):
                        items.append(place(kind, pal, [x, 0, zz], rot, [s, s, s]))
        z += rng.uniform(7, 11)
    return obj("Scenery", [0, 0, 0], children=items)



# What stands along the sides of a level in each look, with a size weight.
LOOKS = {
    "Meadow": [("Tree", 1.0), ("Tree", 1.2), ("Rock", 0.9), ("House", 1.0), ("Flag", 1.0), ("Pine", 1.1)],
    "Canyon": [("Mesa", 1.0), ("Cactus", 1.0), ("Cactus", 1.2), ("Rock", 1.1), ("Billboard", 1.0)],
    "Candy": [("Tower", 1.0), ("Lollipop", 1.0), ("Lollipop", 1.3), ("Tree", 1.0), ("Rock", 0.8)],
    "Snow": [("Pine", 1.1), ("Pine", 1.3), ("Snowman", 1.0), ("Igloo", 1.0), ("Rock", 1.0), ("Flag", 1.0)],
    "Night": [("Skyscraper", 1.0), ("Skyscraper", 1.3), ("Lamp", 1.0), ("Lamp", 1.0), ("Billboard", 1.0), ("Tree", 0.9)],
    "Beach": [("Palm", 1.0), ("Palm", 1.25), ("Sunshade", 1.0), ("House", 0.9), ("Rock", 0.9)],
}
