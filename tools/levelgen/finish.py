"""The finish straight's dressing: grandstands along the right-hand side, laid
end to end when the level starts, and a fanfare that starts when the
player's racer comes into the last stretch."""
from .common import mesh, obj, template
from .looks import mat

STANDS_X = 11.0          # the stands' road-side edge is a little inside this
STANDS_FROM = 30.0       # they begin this far before the finish line
STANDS_GAP = 1.5         # between two pieces
FANFARE_AHEAD = 45.0     # the trigger lies this far before the finish line
# (template, length along the road): the pieces in the order they stand.
STAND_PIECES = [("Grandstand", 12.0), ("MarqueeTent", 6.0), ("Grandstand", 12.0), ("ScoreScreen", 8.0)]


def stands_length():
    return sum(n for _, n in STAND_PIECES) + STANDS_GAP * (len(STAND_PIECES) - 1)


def clear_boxes(length):
    """Where the side scenery keeps out of the stands' way: (x0, x1, z0, z1)."""
    z0 = length - STANDS_FROM - 2
    return [(7.5, 21.0, z0, z0 + stands_length() + 4)]


def write_finish_templates():
    p = "Meadow"  # defaults; levels paint the pieces in their colours
    tiers, fans = [], []
    for i in range(3):
        h = 1.0 + 0.9 * i
        tiers.append(obj("Tier %d" % (i + 1), [0.8 + 1.5 * i, h / 2, 6.0], [1.5, h, 12.0],
                         [mesh("box", mat(p, "BarrierA" if i % 2 == 0 else "BarrierB"), i == 0)]))
        row = [obj("Fan %d" % (j + 1), [0, 0, 1.5 + 3.0 * j], [0.55, 0.55, 0.55],
                   [mesh("capsule", mat(p, ("Accent", "AccentB", "Roof", "CurbA")[(i + j) % 4]))])
               for j in range(4)]
        # The fans of a tier jump up and down together, each tier out of step.
        fans.append(obj("Cheer %d" % (i + 1), [0.8 + 1.5 * i, h + 0.55, 0],
                        comps=[{"type": "ObjectMove", "moveCurveY": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
                                "amplifyY": 0.35, "timeY": 1, "moveSpeed": 2 + i}],
                        children=row))
    template("Grandstand", {
        "name": "Grandstand",
        "components": [{"type": "TrackPartSize", "partSize": 12.0}],
        "children": tiers + fans + [
            obj("Post Front", [0.2, 2.7, 0.2], [0.25, 5.4, 0.25], [mesh("box", mat(p, "Checker"))]),
            obj("Post Back", [0.2, 2.7, 11.8], [0.25, 5.4, 0.25], [mesh("box", mat(p, "Checker"))]),
            obj("Canopy", [2.3, 5.5, 6.0], [5.0, 0.25, 12.4], [mesh("box", mat(p, "Roof"))], rot=[0, 0, -8]),
        ]})
    template("MarqueeTent", {
        "name": "Marquee Tent",
        "components": [{"type": "TrackPartSize", "partSize": 6.0}],
        "children": [
            obj("Walls", [2.2, 1.1, 3.0], [3.6, 2.2, 5.6], [mesh("box", mat(p, "Wall"), True)]),
            obj("Roof", [2.2, 2.7, 3.0], [2.6, 2.6, 5.8], [mesh("box", mat(p, "CurbA"))], rot=[0, 0, 45]),
            obj("Flag", [2.2, 4.6, 3.0], [0.1, 1.2, 0.1], [mesh("cylinder", mat(p, "Checker"))]),
            obj("Pennant", [2.2, 5.0, 3.45], [0.05, 0.5, 0.8], [mesh("box", mat(p, "Accent"))]),
        ]})
    template("ScoreScreen", {
        "name": "Score Screen",
        "components": [{"type": "TrackPartSize", "partSize": 8.0}],
        "children": [
            obj("Leg Front", [1.8, 2.0, 1.0], [0.3, 4.0, 0.3], [mesh("box", mat(p, "Checker"))]),
            obj("Leg Back", [1.8, 2.0, 7.0], [0.3, 4.0, 0.3], [mesh("box", mat(p, "Checker"))]),
            obj("Frame", [1.8, 5.2, 4.0], [0.4, 3.4, 7.6], [mesh("box", mat(p, "Checker"), True)]),
            # Facing the road and the racers coming down it.
            obj("Screen", [1.56, 5.2, 4.0], [0.1, 2.8, 7.0], [mesh("box", mat("Night", "Window"))]),
            obj("Stripe", [1.5, 5.2, 4.0], [0.1, 0.5, 7.0], [mesh("box", mat(p, "Accent"))]),
        ]})
    # Confetti that pours up once the fanfare is switched on.
    template("Confetti", {
        "name": "Confetti",
        "children": [
            obj("Burst %s" % name, [0, 0.6, 0], rot=[-90, 0, 0], comps=[{
                "type": "ParticleSystem", "playOnAwake": True, "looping": True, "duration": 1.0,
                "rateOverTime": 22, "burstCount": 0, "startLifetime": 1.8, "lifetimeVariation": 0.3,
                "startSpeed": 11, "speedVariation": 0.3, "startSize": 0.35, "endSize": 0.25,
                "shape": "cone", "coneAngle": 18, "shapeRadius": 0.4, "gravity": 1.0, "drag": 0.8,
                "startColor": start, "endColor": end, "seed": seed}])
            for name, start, end, seed in (("Gold", "#ffe066ff", "#ffb30000", 41),
                                           ("Pink", "#ff6fa8ff", "#ff3f8000", 42),
                                           ("Blue", "#5ad1ffff", "#2f9cf000", 43))
        ] + [obj("Cannon", [0, 0.35, 0], [0.7, 0.7, 0.7], [mesh("cylinder", mat(p, "Checker"), True)])]})


STAND_COLOURS = {
    "Grandstand": {"Tier 1": "BarrierA", "Tier 2": "BarrierB", "Tier 3": "BarrierA", "Canopy": "Roof",
                   "Post Front": "Checker", "Post Back": "Checker"},
    "MarqueeTent": {"Walls": "Wall", "Roof": "CurbA", "Pennant": "Accent", "Flag": "Checker"},
    "ScoreScreen": {"Frame": "Checker", "Leg Front": "Checker", "Leg Back": "Checker", "Stripe": "Accent"},
}


def finish_dressing(pal, length):
    """The stands, the fanfare (off until the player's racer reaches its
    trigger) and that trigger."""
    pieces = []
    for kind, _ in STAND_PIECES:
        o = {"template": "templates/tracks/%s.json" % kind, "name": kind, "position": [0, 0, 0]}
        ov = {"%s:MeshRenderer" % child: {"sharedMaterials": [mat(pal, key)]}
              for child, key in STAND_COLOURS[kind].items()}
        o["overrides"] = ov
        pieces.append(o)
    stands = obj("Grandstands", [STANDS_X, 0, length - STANDS_FROM],
                 comps=[{"type": "TrackLayout", "dirZ": True, "offset": STANDS_GAP}], children=pieces)
    fanfare = obj("Finish Fanfare", [0, 0, 0], children=[
        {"template": "templates/tracks/Confetti.json", "name": "Confetti %d" % (i + 1), "position": pos}
        for i, pos in enumerate(([-7.4, 0, length + 1.5], [7.4, 0, length + 1.5],
                                 # On the back tier of each grandstand.
                                 [STANDS_X + 3.8, 2.8, length - STANDS_FROM + 6.0],
                                 [STANDS_X + 3.8, 2.8, length - STANDS_FROM + 27.0]))])
    fanfare["id"] = "finish-fanfare"
    fanfare["active"] = False
    trigger = {"name": "Finish Fanfare Trigger", "position": [0, 0, length - FANFARE_AHEAD],
               "layer": "TrackElements",
               "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 4.5, 0], "size": [13, 9, 2]},
                              {"type": "TriggerToSetActive", "objectToSetActive": {"ref": "finish-fanfare"}}]}
    return [stands, fanfare, trigger]
