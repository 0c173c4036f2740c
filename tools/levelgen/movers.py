"""Scenery that moves, and the patrol that rolls across an open stretch."""
import math
import random

from .common import mesh, obj, r2, template
from .looks import PALETTES, mat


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


def warning_arrow(name, x):
    """A sign on a post beside the road ahead of the patrol: its arrow
    points the way the ball is rolling (it faces the way the ball's
    unseen marker faces)."""
    m = mat("Meadow", "Accent")
    return obj(name, [x, 0, -9.0], children=[
        obj("Post", [0, 1.6, 0], [0.2, 3.2, 0.2], [mesh("cylinder", mat("Meadow", "Checker"), True)]),
        # Drawn upright along its forward axis: turned across the road, it
        # shows its whole face to the racers coming down it.
        obj("Arrow", [0, 3.9, 0], [1.5, 1.5, 1.5], comps=[{"type": "TrialScript", "_targetPlayer": {"ref": "heading"}}],
            children=[
                obj("Shaft", [0, 0, -0.1], [0.3, 0.4, 1.8], [mesh("box", m)]),
                obj("Head Up", [0, 0.4, 0.5], [0.3, 0.4, 1.3], [mesh("box", m)], rot=[40, 0, 0]),
                obj("Head Down", [0, -0.4, 0.5], [0.3, 0.4, 1.3], [mesh("box", m)], rot=[-40, 0, 0]),
            ]),
    ])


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
            # Unseen, in step with the ball along the same path, turning to
            # face the way it goes: what the roadside arrows follow. (The
            # ball itself never turns: a spinning body throws the racers it
            # meets about differently.)
            {"name": "Heading", "components": [
                {"type": "WaypointPatrol", "agent": {"ref": "heading"}, "pathWaypoints": {"ref": "path"},
                 "restartPosition": True, "speed": 3.2, "rotationSpeed": 5}],
             "children": [{"id": "heading", "name": "Marker", "position": [-PATROL_REACH, 0.8, 0]}]},
        ] + [warning_arrow(name, x) for name, x in (("Warning Left", -7.6), ("Warning Right", 7.6))]})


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


def movers(name, pal, length, elements, clear=()):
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
            if not any(x0 <= x <= x1 and z0 <= z <= z1 for x0, x1, z0, z1 in clear):
                items.append(o)
            z += rng.uniform(22, 34)
    if kinds["patrol"]:
        at = patrol_stretch(length, elements)
        if at is not None:
            items.append({"template": "templates/tracks/Patrol.json", "name": "%s Patrol" % kinds["patrol"],
                          "position": [0, 0, at], "overrides": mover_recolour(kinds["patrol"], pal)})
    return obj("Movers", [0, 0, 0], children=items)
