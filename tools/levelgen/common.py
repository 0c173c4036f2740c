"""What every part of the generator shares: where the content goes, how a
file is written, the road's measures and the small object builders."""
import json
import os


ROOT = os.environ.get("RACER_CONTENT",
                      os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content"))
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



def template(name, root):
    write("templates/tracks/%s.json" % name, {"objects": [root]}, one_per_line=False)
