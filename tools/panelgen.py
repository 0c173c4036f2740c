#!/usr/bin/env python3
"""Writes the tuning panel template, templates/TuningPanel.json.

Run from anywhere: python3 tools/panelgen.py (RACER_CONTENT=DIR writes elsewhere).
One switch button per vehicle template in templates/vehicles/, so run it
again when a vehicle kind is added.
"""
import glob
import json
import os

ROOT = os.environ.get("RACER_CONTENT", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
LEFT, TOP, WIDTH, ROW, GAP = 24, 570, 660, 84, 8
PANEL_BG = "#0b1020c7"
TEXT = "#ffffff"
ACCENT = "#2f9bff"

SLIDERS = [
    ("steerSpeedSlider", "Steer speed", 0, 20),
    ("maxSteeringAngleSlider", "Max steer", 0, 90),
    ("driveSpeedSlider", "Speed", 0, 40),
    ("driftSlider", "Drift", 0, 5),
    ("leanSlider", "Lean", 0, 3),
    ("leanLerpSlider", "Lean lerp", 0, 20),
    ("flightHeightSlider", "Flight height", 0, 15),
    ("riseSpeedSlider", "Rise speed", 0, 20),
]


def rect(pos, size, amin=(0, 0), amax=None, pivot=(0, 0)):
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(color, radius=0, hits=False):
    return {"type": "UiImage", "color": color, "cornerRadius": radius, "raycastTarget": hits}


def label(text, size=34, align="left", color=TEXT):
    return {"type": "UiLabel", "text": text, "fontSize": size, "bold": True, "alignment": align,
            "verticalAlignment": "middle", "color": color, "outlineColor": "#00000000", "raycastTarget": False}


def caption(text):
    return {"name": "Caption", "components": [rect((20, 0), (240, 0), (0, 0), (0, 1), (0, 0.5)), label(text)]}


def row(i, name, components, children):
    y = TOP + i * (ROW + GAP)
    return {"name": name, "components": [rect((LEFT, y), (WIDTH, ROW)), image(PANEL_BG, 20)] + components,
            "children": children}


def slider_row(i, field, text, lo, hi):
    sid = field
    return row(i, text, [{"type": "ValueSlider", "slider": {"ref": sid + "-slider", "component": "UiSlider"},
                          "valueText": {"ref": sid + "-value", "component": "UiLabel"}}], [
        caption(text),
        {"id": sid + "-slider", "name": "Slider",
         "components": [rect((260, 0), (290, 30), (0, 0.5), None, (0, 0.5)), image("#3a4466", 15, True),
                        {"type": "UiSlider", "minValue": lo, "maxValue": hi, "value": lo,
                         "fillRect": {"ref": sid + "-fill", "component": "UiRect"},
                         "handleRect": {"ref": sid + "-handle", "component": "UiRect"}}],
         "children": [
             {"id": sid + "-fill", "name": "Fill",
              "components": [rect((0, 0), (0, 0), (0, 0), (0, 1), (0, 0.5)), image(ACCENT, 15)]},
             {"id": sid + "-handle", "name": "Handle",
              "components": [rect((0, 0), (52, 52), (0, 0.5), None, (0.5, 0.5)), image("#ffffff", 26)]}]},
        {"id": sid + "-value", "name": "Value",
         "components": [rect((-16, 0), (96, 0), (1, 0), (1, 1), (1, 0.5)), label("0", 34, "right")]},
    ])


def dropdown_row(i):
    return row(i, "Speed Mode", [{"type": "ValueDropdown", "dropdown": {"ref": "mode", "component": "UiDropdown"}}], [
        caption("Speed mode"),
        {"id": "mode", "name": "Mode",
         "components": [rect((260, 0), (380, 64), (0, 0.5), None, (0, 0.5)), image("#3a4466", 16, True),
                        {"type": "UiDropdown", "options": ["Steer velocity", "Add sideways"], "value": 0,
                         "captionText": {"ref": "mode-caption", "component": "UiLabel"}, "itemHeight": 72}],
         "children": [{"id": "mode-caption", "name": "Caption",
                       "components": [rect((0, 0), (-24, 0), (0, 0), (1, 1), (0.5, 0.5)),
                                      label("Steer velocity", 32, "center")]}]},
    ])


def switch(name, pos, size, on_id, text):
    """A toggle: a dark pill, lit while on, with its words."""
    return {"id": name, "name": text.title(),
            "components": [rect(pos, size, (0, 0.5), None, (0, 0.5)), image("#3a4466", size[1] / 2, True),
                           {"type": "UiToggle", "isOn": False, "checkmark": {"ref": on_id, "component": "UiImage"}}],
            "children": [{"id": on_id, "name": "On", "components": [rect((0, 0), (0, 0), (0, 0), (1, 1), (0.5, 0.5)),
                                                                    image(ACCENT, size[1] / 2)]},
                         {"name": "Label", "components": [rect((0, 0), (0, 0), (0, 0), (1, 1), (0.5, 0.5)),
                                                          label(text, 32, "center")]}]}


def joystick_row(i):
    r = row(i, "Joystick", [{"type": "ValueToggle", "toggle": {"ref": "stick", "component": "UiToggle"}}],
            [caption("Joystick"), switch("stick", (260, 0), (180, 64), "stick-on", "VISIBLE")])
    return r


def vehicles_row(i):
    paths = sorted(glob.glob(os.path.join(ROOT, "templates", "vehicles", "*.json")))
    buttons = []
    for k, path in enumerate(paths):
        kind = os.path.splitext(os.path.basename(path))[0]
        bid = "switch-" + kind.lower()
        buttons.append({"id": bid, "name": kind,
                        "components": [rect((20 + k * 160, 0), (150, 64), (0, 0.5), None, (0, 0.5)),
                                       image(ACCENT, 18, True), {"type": "UiButton"},
                                       {"type": "SwitchButton", "button": {"ref": bid, "component": "UiButton"},
                                        "vehicle": "templates/vehicles/%s.json" % kind}],
                        "children": [{"name": "Label", "components": [
                            rect((0, 0), (0, 0), (0, 0), (1, 1), (0.5, 0.5)), label(kind.upper(), 28, "center")]}]})
    if not buttons:
        buttons.append({"name": "None", "components": [rect((20, 0), (600, 0), (0, 0), (0, 1), (0, 0.5)),
                                                       label("No vehicle kinds in templates/vehicles", 28)]})
    return {"id": "selection", "name": "Vehicle Selection",
            "components": [rect((LEFT, TOP + i * (ROW + GAP)), (WIDTH, ROW)), image(PANEL_BG, 20)],
            "children": buttons}


def main():
    # Every vehicle has the first rows; the behaviour rows last, so a
    # vehicle without a behaviour leaves a gap only at the bottom.
    base, behaviours = SLIDERS[:3], SLIDERS[3:]
    rows = [slider_row(i, *s) for i, s in enumerate(base)]
    rows.append(dropdown_row(len(rows)))
    rows[-1]["id"] = "speedVector"
    rows.append(joystick_row(len(rows)))
    rows[-1]["id"] = "showJoystick"
    rows.append(vehicles_row(len(rows)))
    rows += [slider_row(len(rows) + i, *s) for i, s in enumerate(behaviours)]
    fields = {s[0]: {"ref": s[0], "component": "ValueSlider"} for s in SLIDERS}
    for r in rows:
        for s in SLIDERS:
            if r["name"] == s[1]:
                r["id"] = s[0]
    tune = switch("tune", (LEFT, 0), (190, 80), "tune-on", "TUNE")
    tune["components"][0] = rect((LEFT, 470), (190, 80))  # top left, under the coin counter
    tune["components"].append({"type": "ValueToggle", "toggle": {"ref": "tune", "component": "UiToggle"}})
    view = {"type": "DebugView", "showDebugToggle": {"ref": "tune", "component": "ValueToggle"},
            "vehicleSelection": {"ref": "selection"},
            "speedVectorDropdown": {"ref": "speedVector", "component": "ValueDropdown"},
            "showJoystickToggle": {"ref": "showJoystick", "component": "ValueToggle"}}
    view.update(fields)
    panel = {"name": "Tuning Panel",
             "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 0.5, "fitWidth": True, "sortOrder": 15,
                             "reserveBottom": 160}, view],
             "children": [tune] + rows}
    with open(os.path.join(ROOT, "templates", "TuningPanel.json"), "w") as f:
        f.write(json.dumps({"objects": [panel]}, indent=2) + "\n")


if __name__ == "__main__":
    main()
