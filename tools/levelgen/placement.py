"""What stands on the road and where: the track pieces, the gate pairs, the
spline switchers and the AI racers' lines, the piles and the coins."""
import random

from .common import ROAD_HALF, RUNOUT, mesh, obj, r2
from .looks import mat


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




# The pile by the start line, in the opening shot: its slices come down one
# after another while the racers wait on the grid.
START_PILE = ("Slice Pile", -8.8, 9.0, 6)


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
