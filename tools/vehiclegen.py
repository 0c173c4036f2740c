#!/usr/bin/env python3
"""Writes the vehicle kinds: their templates, icons, materials, the tank's
shell and its explosion.

Run from anywhere: python3 tools/vehiclegen.py (RACER_CONTENT=DIR writes elsewhere).
The files are plain content afterwards; change this script and run it
again, or edit them by hand.

Every kind is one object with one box collider (the racer's body takes it
as its only shape, which keeps the physics step cheap), the Vehicle, and a
"Model" child carrying Turn, which the race camera follows. The visible
parts hang below the model, so turning and leaning never moves a collider.

  Car     14 u/s, steers well, drifts a little: the all-rounder, takes boosts
  Flyer   12.5 u/s at 4.5 above the gate where it was taken: over crates
          and walls, but over the boost pads too
  Tank    13.5 u/s, a turret firing shells that break walls ahead and blow
          the light boxes of barricades out of its way
  Rocket  17 u/s, steers slowly and little, boosts do less: for open
          straights only
"""
import json
import os

ROOT = os.environ.get("RACER_CONTENT", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(data, indent=2) + "\n")


def write_line(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(data) + "\n")


def part(name, pos, scale, mesh, mat, rot=None, oid=None, shadow=False, children=None, comps=None):
    o = {"name": name, "position": pos, "scale": scale}
    if oid:
        o["id"] = oid
    if rot:
        o["rotation"] = rot
    c = {"type": "MeshRenderer", "mesh": mesh, "sharedMaterials": [mat]}
    if shadow:
        c["blobShadow"] = True
    o["components"] = [c] + (comps or [])
    if children:
        o["children"] = children
    return o


def node(name, pos=None, comps=None, children=None, oid=None, rot=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if pos:
        o["position"] = pos
    if rot:
        o["rotation"] = rot
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


BODY = "materials/RacerBody.json"      # two-tone: the racer's colour scheme
CABIN = "materials/RacerCabin.json"
WHEEL = "materials/RacerWheel.json"


def mat(name):
    return "materials/vehicles/%s.json" % name


MATERIALS = {
    "Metal": {"shader": "lit", "color": "#c9d2dc"},
    "Dark": {"shader": "lit", "color": "#2a2f38"},
    "Glass": {"shader": "lit", "color": "#7fd8ff", "emission": 0.25},
    "Flame": {"shader": "unlit", "color": "#ffb347", "emission": 1.0},
    "Track": {"shader": "lit", "color": "#23262c"},
    "Propeller": {"shader": "lit", "color": "#f4f1ea"},
    "Shell": {"shader": "unlit", "color": "#ffe066", "emission": 1.0},
}

# Each kind's colour on its gate and icon.
KIND_COLOURS = {"Car": "#ff5a4e", "Flyer": "#3fb6ff", "Tank": "#7bc043", "Rocket": "#ffb000"}

ICONS = {
    "Car": [
        "................",
        "................",
        "................",
        "................",
        ".....wwwwww.....",
        "....wwggggww....",
        "...wwggggggww...",
        ".wwwwwwwwwwwwww.",
        "wwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwww",
        "wwwkkkwwwwkkkwww",
        "...kkk....kkk...",
        "................",
        "................",
    ],
    "Flyer": [
        "................",
        ".......ww.......",
        "......wggw......",
        "......wwww......",
        "..wwwwwwwwwwww..",
        "wwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwww",
        "......wwww......",
        ".......ww.......",
        ".......ww.......",
        ".....wwwwww.....",
        ".....wwwwww.....",
        "................",
        "................",
    ],
    "Tank": [
        "................",
        "................",
        "................",
        "................",
        "......wwww......",
        ".....wwwwwwwwwww",
        ".....wwwwww.....",
        "...wwwwwwwwww...",
        "..wwwwwwwwwwww..",
        ".kkkkkkkkkkkkkk.",
        "kkwkkwkkwkkwkkwk",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    ],
    "Rocket": [
        ".......ww.......",
        "......wwww......",
        "......wwww......",
        ".....wwwwww.....",
        ".....wggggw.....",
        ".....wwwwww.....",
        ".....wwwwww.....",
        "....wwwwwwww....",
        "...www.ww.www...",
        "...ww..yy..ww...",
        "......yyyy......",
        ".......yy.......",
        "................",
        "................",
    ],
}


def write_icons():
    for kind, rows in ICONS.items():
        # A badge of the kind's colour with the silhouette on it.
        badge = []
        for y, row in enumerate(rows):
            out = ""
            for x, ch in enumerate(row):
                edge = (x in (0, 15) and y in (0, 13))
                out += "." if edge else (ch if ch != "." else "b")
            badge.append(out)
        write_line("sprites/icons/%s.json" % kind, {
            "generate": "pixels", "scale": 8,
            "palette": {"b": KIND_COLOURS[kind], "w": "#ffffff", "g": "#7fd8ff", "k": "#22252b", "y": "#ffe066"},
            "rows": badge})
        write_line("materials/icons/%s.json" % kind, {"shader": "sprite", "sprite": "sprites/icons/%s.json" % kind})
        # The gate's see-through curtain and its frame in the same colour.
        write_line("materials/gates/%sCurtain.json" % kind,
                   {"shader": "unlit", "color": KIND_COLOURS[kind] + "66"})
        write_line("materials/gates/%sFrame.json" % kind,
                   {"shader": "lit", "color": KIND_COLOURS[kind], "emission": 0.35})


def vehicle(kind, collider, settings, extra_comps, model_comps, parts, renderers, extra_children=None):
    comps = [{"type": "BoxCollider", "center": collider[0], "size": collider[1], "friction": 0},
             dict({"type": "Vehicle", "renderers": [{"ref": r} for r in renderers], "matIndex": 0,
                   "iconMaterial": "materials/icons/%s.json" % kind}, **settings)] + extra_comps
    root = {"id": "vehicle", "name": kind, "layer": "Racers", "components": comps,
            "children": [node("Model", comps=model_comps, children=parts, oid="model")] + (extra_children or [])}
    write("templates/vehicles/%s.json" % kind, {"objects": [root]})


def axle(name, z, track=0.68, radius=0.28, width=0.3):
    """Two wheels on one spring: the probe down from axle height sets both
    (on a flat road the two sides agree, and it is one ray instead of two).
    The axle sits where the probe meets the road and the tyres one radius
    above it."""
    return [
        node("Spring " + name, [0, radius + 0.15, z],
             [{"type": "Spring", "wheel": {"ref": "axle-" + name.lower()}, "springDistance": 0.6}]),
        node("Axle " + name, [0, 0, z], oid="axle-" + name.lower(), children=[
            part("Tyre L", [-track, radius, 0], [radius * 2, width, radius * 2], "cylinder", WHEEL, rot=[0, 0, 90]),
            part("Tyre R", [track, radius, 0], [radius * 2, width, radius * 2], "cylinder", WHEEL, rot=[0, 0, 90])]),
    ]


def write_car():
    body = node("Body", comps=[{"type": "Lean", "lean": 2.5, "leanLerp": 8}], children=[
        part("Shell", [0, 0.5, 0], [1.3, 0.5, 2.3], "box", BODY, oid="body", shadow=True),
        part("Cabin", [0, 0.92, -0.25], [1.0, 0.38, 1.1], "box", CABIN),
        part("Spoiler", [0, 0.95, -1.05], [1.2, 0.08, 0.3], "box", mat("Dark")),
        part("Light L", [-0.42, 0.55, 1.16], [0.25, 0.12, 0.04], "box", mat("Glass")),
        part("Light R", [0.42, 0.55, 1.16], [0.25, 0.12, 0.04], "box", mat("Glass")),
    ])
    wheels = axle("Front", 0.75) + axle("Rear", -0.75)
    vehicle("Car", [[0, 0.45, 0], [1.3, 0.9, 2.3]],
            {"maxSteeringAngle": 30, "steeringLerpSpeed": 8, "constSpeed": True, "speed": 14,
             "speedLerpSpeed": 1, "boostFactor": 1.25, "brakeDuration": 2},
            [{"type": "MassCenter", "centerOfMass": [0, 0.3, 0.1], "maxAngularVelocity": 2}],
            [{"type": "Turn", "drift": 0.35}], [body] + wheels, ["body"])


def write_flyer():
    body = node("Pitch", comps=[{"type": "Pitch"}], children=[
        node("Body", comps=[{"type": "Lean", "lean": 3, "leanLerp": 6}], children=[
            part("Fuselage", [0, 0.45, 0], [0.7, 1.2, 0.7], "capsule", BODY, rot=[90, 0, 0], oid="body", shadow=True),
            part("Canopy", [0, 0.78, 0.35], [0.45, 0.3, 0.7], "sphere", mat("Glass")),
            part("Wing", [0, 0.45, 0.1], [3.2, 0.08, 0.7], "box", BODY, oid="wing"),
            part("Tail", [0, 0.45, -1.05], [1.3, 0.06, 0.35], "box", BODY, oid="tail"),
            part("Fin", [0, 0.75, -1.05], [0.06, 0.5, 0.4], "box", mat("Dark")),
            part("Hub", [0, 0.45, 1.25], [0.2, 0.2, 0.2], "sphere", mat("Dark")),
            part("Propeller", [0, 0.45, 1.32], [1.3, 0.12, 0.04], "box", mat("Propeller")),
        ])])
    vehicle("Flyer", [[0, 0.45, 0], [1.2, 0.8, 2.2]],
            {"maxSteeringAngle": 28, "steeringLerpSpeed": 6, "constSpeed": True, "speed": 12.5,
             "speedLerpSpeed": 1.2, "boostFactor": 1.25, "brakeDuration": 1.5},
            [{"type": "Fly", "flightHeight": 4.5, "riseSpeed": 3}],
            [{"type": "Turn", "drift": 0.15}], [body], ["body", "wing", "tail"])


def write_tank():
    turret = node("Turret", [0, 0.95, 0.05], comps=[
        {"type": "Turret", "muzzle": {"ref": "muzzle"}, "projectileTemplate": "templates/projectiles/Shell.json",
         "fireRate": 2.5}], children=[
        part("Dome", [0, 0.12, 0], [0.9, 0.3, 0.9], "cylinder", BODY, oid="dome"),
        part("Barrel", [0, 0.15, 0.85], [0.16, 1.1, 0.16], "cylinder", mat("Dark"), rot=[90, 0, 0]),
        node("Muzzle", [0, 0.15, 1.6], oid="muzzle"),
    ])
    hull = node("Hull", comps=[{"type": "Lean", "lean": 1, "leanLerp": 6}], children=[
        part("Deck", [0, 0.62, 0], [1.4, 0.45, 2.3], "box", BODY, oid="body", shadow=True),
        part("Track L", [-0.68, 0.3, 0], [0.36, 0.5, 2.5], "box", mat("Track")),
        part("Track R", [0.68, 0.3, 0], [0.36, 0.5, 2.5], "box", mat("Track")),
        turret,
    ])
    vehicle("Tank", [[0, 0.5, 0], [1.5, 1.0, 2.5]],
            {"maxSteeringAngle": 25, "steeringLerpSpeed": 6, "constSpeed": True, "speed": 13.5,
             "speedLerpSpeed": 1, "boostFactor": 1.25, "brakeDuration": 1.5},
            [{"type": "MassCenter", "centerOfMass": [0, 0.2, 0], "maxAngularVelocity": 1}],
            [{"type": "Turn", "drift": 0.05}], [hull], ["body", "dome"])


def write_rocket():
    body = node("Body", comps=[{"type": "Lean", "lean": 3, "leanLerp": 4}], children=[
        part("Hull", [0, 0.45, 0], [0.8, 1.4, 0.8], "capsule", BODY, rot=[90, 0, 0], oid="body", shadow=True),
        part("Nose", [0, 0.45, 1.25], [0.55, 0.55, 0.7], "sphere", mat("Metal")),
        part("Fin L", [-0.55, 0.4, -0.8], [0.5, 0.06, 0.6], "box", BODY, oid="fin-l"),
        part("Fin R", [0.55, 0.4, -0.8], [0.5, 0.06, 0.6], "box", BODY, oid="fin-r"),
        part("Fin Top", [0, 0.85, -0.8], [0.06, 0.5, 0.6], "box", mat("Dark")),
        part("Nozzle", [0, 0.45, -1.35], [0.5, 0.2, 0.5], "cylinder", mat("Dark"), rot=[90, 0, 0]),
        part("Flame", [0, 0.45, -1.6], [0.32, 0.5, 0.32], "capsule", mat("Flame"), rot=[90, 0, 0]),
    ])
    vehicle("Rocket", [[0, 0.45, 0], [1.1, 0.8, 2.6]],
            {"maxSteeringAngle": 12, "steeringLerpSpeed": 2.5, "constSpeed": True, "speed": 17,
             "speedLerpSpeed": 1.5, "boostFactor": 1.15, "brakeDuration": 2},
            [],
            [{"type": "Turn", "drift": 0.6}], [body], ["body", "fin-l", "fin-r"])


def write_shell():
    # Fired at 60 units/s (300 N for one 0.02 s step on 0.1 kg), a touch
    # upward; it bursts on the first thing it hits, crate, brick, road or
    # barrier. Racers do not stop it (layers), but a burst next to one
    # still shoves it.
    write("templates/projectiles/Shell.json", {"objects": [{
        "name": "Shell", "layer": "Projectiles",
        "components": [
            {"type": "Rigidbody", "mass": 0.1, "useGravity": True, "collisionDetection": "Continuous",
             "angularDrag": 0.5},
            {"type": "SphereCollider", "radius": 0.18},
            {"type": "Projectile", "force": 300, "upForce": 0.04},
            {"type": "ExplodeOnImpact", "radius": 1.2, "force": 3000, "fxTemplate": "templates/fx/Explosion.json",
             "fxLifetime": 0.8},
        ],
        "children": [part("Glow", [0, 0, 0], [0.36, 0.36, 0.36], "sphere", mat("Shell"))],
    }]})
    write("templates/fx/Explosion.json", {"objects": [{
        "name": "Explosion",
        "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.2, "rateOverTime": 0,
             "burstCount": 24, "startLifetime": 0.55, "startSpeed": 7, "speedVariation": 0.5, "startSize": 0.9,
             "endSize": 0.2, "startColor": [1, 0.8, 0.3, 1], "endColor": [0.9, 0.3, 0.1, 0], "gravity": 0.3,
             "drag": 2, "shape": "sphere", "shapeRadius": 0.3, "maxParticles": 24},
        ],
    }]})


def main():
    for name, m in MATERIALS.items():
        write_line(mat(name), m)
    write_icons()
    write_car()
    write_flyer()
    write_tank()
    write_rocket()
    write_shell()


if __name__ == "__main__":
    main()
