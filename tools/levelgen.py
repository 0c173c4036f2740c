#!/usr/bin/env python3
"""Writes the level scenes, their dressing templates and materials, and the
level list of build.json and the main scene.

Run from anywhere: python3 tools/levelgen.py (RACER_CONTENT=DIR writes elsewhere).
The files it writes are plain content afterwards: edit them by hand, or
change the generator and run it again (it overwrites what it wrote).

The generator is the package next to this file (tools/levelgen/):
  levels.py     the shipped levels, their rivals' pace, the play order
  sections.py   the sections later levels are laid out from (Course)
  placement.py  track pieces, gates, the AI lines, piles, coins
  looks.py      palettes, materials, dressing templates, side scenery
  movers.py     scenery that moves and the patrol across the road
  output.py     a level's scene put together and written, the level list
  common.py     paths, file writing, measures, object builders
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levelgen.levels import main  # noqa: E402  (the package, not this file)

if __name__ == "__main__":
    main()
