"""A level's scene put together and written, and the level list of build.json
and the main scene."""
import json
import os
import random
import re

from .common import BARRIER_X, ROAD_HALF, ROOT, RUNOUT, mesh, obj, write
from .finish import clear_boxes, finish_dressing
from .looks import PALETTES, mat, place, scenery
from .movers import movers
from .placement import ai_paths, coins, element, pile, transformer


# ---------------------------------------------------------------- levels
def ground(pal, length):
    z0, z1 = -30.0, length + RUNOUT
    zc, zl = (z0 + z1) / 2, z1 - z0
    objs = [
        # The road's collider reaches 10 units down, unseen, so a racer
        # slammed down (a shell bursting above it) cannot pass through the
        # thin road in one step and fall for good. One deep box rather than
        # the road on a bed of its own: a piece on the road then touches one
        # collider, not two sharing a top face, which halves its contacts.
        {"template": "templates/Ground.json", "name": "Road", "position": [0, -0.5, zc],
         "scale": [ROAD_HALF * 2 + 2.4, 1, zl],
         "overrides": {"MeshRenderer": {"sharedMaterials": [mat(pal, "Road")]},
                       "BoxCollider": {"center": [0, -4.5, 0], "size": [1, 10, 1]}}},
        obj("Land", [0, -0.56, zc + 40], [220, 1, zl + 200], [mesh("box", mat(pal, "Grass"))]),
        # And over it, just above the finish line's reach: a racer a blast
        # throws into the air comes back down onto the road instead of
        # sailing over the finish line or out of the level.
        obj("Road Roof", [0, 9.0, zc], [ROAD_HALF * 2 + 10, 2, zl], [{"type": "BoxCollider"}], layer="Ground"),
        # Barriers: one long collider each side, so no seam catches a car,
        # and tall enough (unseen above the rails) to keep flyers over the road.
        # Their inner faces stand where the rails do; they reach 4 units outward
        # and 10 down, as deep as the road's collider, so that a racer thrown
        # hard at them (a shell bursting by it) bounces back rather than
        # passing through or under them in one step.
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
    # Crossing the line brings the arch into the end shot's framing; rolling
    # on past the arch's own trigger in the run-out takes it out again.
    end_shot = {"cameraSpeedLines": {"ref": "cameras/End Level View", "component": "CameraSpeedLines"}}
    objs.append({"template": "templates/Finish.json", "id": "finish", "name": "Finish", "position": [0, 0, length],
                 "scale": [1, 1.9, 1],
                 "overrides": {"AddCameraTarget": end_shot, "Arch:RemoveCameraTarget": end_shot}})
    for kind, x, z in elements:
        objs.append(element(kind, x, z, pal))
    for z, left, right in gates:
        objs.append(transformer(z, left, right))
    # The gates keep their stretch of road to themselves.
    placed = elements + [("Transformer", 0.0, z) for z, _, _ in gates]
    objs.append(coins(name, length, placed))
    objs.append(movers(name, pal, length, placed, clear=clear_boxes(length)))
    objs += ai_paths(name, length, elements, gates, forks)
    for pname, x, z, slices in piles:
        objs += pile(pname, x, z, slices, pal)
    objs += racers(ai)
    objs += list(extras)
    if banding:
        objs.append(banding_object(banding))
    # The rig stands on the player's grid slot, turned a little so the
    # opening shot looks down the track rather than into the scenery.
    objs.append({"template": "templates/LevelCameras.json", "id": "cameras", "name": "Level Cameras",
                 "position": [-1.5, 0, 0],
                 "rotation": [0, 24, 0],
                 "overrides": {"CamerasManager": {"_player": {"ref": "human", "component": "Player"}},
                               # The end shot frames the finishers, over the road and short of the run-out's end.
                               "End Level View:VirtualCamera": {"confineMax": [4.4, 60, length + RUNOUT - 6]}}})
    objs.append({"template": "templates/LevelHUD.json", "name": "Level HUD"})
    objs += finish_dressing(pal, length)
    objs.append(scenery(pal, length, rng, kinds, clear=clear_boxes(length)))
    write("scenes/%s.scene.json" % name, {"objects": objs})


def write_level_list(levels, loop_back):
    """The levels in build.json after the start-up and main scenes, and in the
    main scene's level system with the loop-back index; the rest of both
    files stays as it is."""
    paths = ["scenes/%s.scene.json" % n for n in levels]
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
    text, m = re.subn(r'"loopBackIndex": \d+', '"loopBackIndex": %d' % loop_back, text)
    if n != 1 or m != 1:
        raise SystemExit("scenes/Main.scene.json: no single LevelSystem with levelScenes and loopBackIndex")
    with open(full, "w") as f:
        f.write(text)
