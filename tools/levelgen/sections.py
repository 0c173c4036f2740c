"""Levels past the first three are laid out section by section."""
import math

from .common import obj, r2
from .output import level
from .placement import COIN_STEP, START_PILE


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
