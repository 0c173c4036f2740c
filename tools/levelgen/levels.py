"""The shipped levels, their rivals' pace and the play order."""
from .looks import LOOKS, write_materials, write_templates
from .finish import write_finish_templates
from .movers import write_mover_templates
from .output import level, write_level_list
from .placement import START_PILE
from .sections import Course


GRID = [("Blue", -4.5, 2.0, "blue"), ("Green", 1.5, 2.0, "green"), ("Yellow", 4.5, 0.0, "yellow")]


def track01():
    """A gentle meadow run. A car or a rocket first: the rocket's lane on the
    right is open with a pad, the left has crates. Then a flyer over a
    barricaded, walled left half, or a car through the crates on the right.
    Then open road to the line."""
    L = 400
    e = [("Booster", -1.5, 20),
         ("Obstacle", -3.5, 72), ("Obstacle", -1.5, 95), ("Obstacle", -4.0, 118), ("Booster", 3.0, 100),
         ("Booster", -4.5, 132),
         ("Barricade", -3.2, 190), ("Wall", -2.0, 210), ("Barricade", -3.2, 232),
         ("Obstacle", 2.5, 195), ("Obstacle", 4.5, 214), ("Obstacle", 1.5, 236), ("Booster", 3.5, 248)]
    gates = [(45, "Car", "Rocket"), (168, "Flyer", "Car")]
    forks = [
        (1, [(-3.0, [(45, -3.0), (70, -0.5), (120, -1.5), (132, -4.5)], [20, 132]),
             (3.0, [(45, 3.0), (100, 3.0), (135, 3.0)], [100]),
             (1.5, [(45, 2.0), (100, 3.0), (130, 2.5)], [100])]),
        (140, [(-3.0, [(168, -3.0), (240, -3.0)], []),
               (3.0, [(168, 3.0), (205, 3.0), (225, 3.5), (248, 3.5)], [248]),
               (-2.5, [(168, -2.5), (240, -2.5)], [])]),
    ]
    level("Track01", "Meadow", L, e, gates, forks, GRID,
          [("Tree", 1.0), ("Tree", 1.2), ("Rock", 0.9), ("House", 1.0), ("Flag", 1.0), ("Pine", 1.1)], 11,
          piles=[START_PILE], banding=rubber_band(BAND["Track01"]))


def track02():
    """A sunset canyon with turrets. A rocket down the open right, not a tank
    through the barricades and the wall on the left. Then barricades across
    the whole road: a car ploughs them, a flyer passes over. Last, a short
    open dash: a rocket on the right again, and pads to the line."""
    L = 390
    e = [("Obstacle", 1.5, 25), ("Obstacle", -4.0, 30),
         ("Barricade", -3.2, 75), ("Wall", -2.0, 100), ("Barricade", -3.2, 122), ("Obstacle", -1.5, 140),
         ("Booster", 3.5, 95),
         ("Barricade", -4.2, 184), ("Barricade", 0.0, 185), ("Barricade", 4.2, 186),
         ("Barricade", -4.2, 214), ("Barricade", 0.0, 215), ("Barricade", 4.2, 216),
         ("Obstacle", -2.0, 230), ("Obstacle", 2.5, 232),
         ("Barricade", -4.2, 246), ("Barricade", 0.0, 247), ("Barricade", 4.2, 248),
         ("Booster", -3.0, 292), ("Obstacle", 3.0, 305),
         ("Booster", 3.2, 336), ("Booster", -3.2, 362), ("Obstacle", -1.5, 336)]
    gates = [(50, "Tank", "Rocket"), (165, "Car", "Flyer"), (270, "Tank", "Rocket")]
    forks = [
        (1, [(3.0, [(50, 3.0), (95, 3.5), (150, 3.0)], [95]),
             (2.0, [(50, 2.5), (95, 3.5), (150, 3.0)], [95]),
             (-3.0, [(50, -3.0), (150, -3.0)], [])]),
        (140, [(3.0, [(165, 3.0), (250, 3.0)], []),
               (2.0, [(165, 2.0), (250, 1.0)], []),
               (-3.0, [(165, -3.0), (178, 0.0), (250, 0.0)], [])]),
        (250, [(3.0, [(270, 3.0), (320, 1.5)], []),
               (2.0, [(270, 2.5), (320, 1.5)], []),
               (-3.0, [(270, -3.0), (292, -3.0)], [292])]),
    ]
    level("Track02", "Canyon", L, e, gates, forks,
          [("Orange", -4.5, 2.0, "orange"), ("Purple", 1.5, 2.0, "purple"), ("Blue", 4.5, 0.0, "blue")],
          [("Mesa", 1.0), ("Cactus", 1.0), ("Cactus", 1.2), ("Rock", 1.1), ("Billboard", 1.0)], 22,
          piles=[START_PILE], banding=rubber_band(BAND["Track02"]))


def track03():
    """Candy city, every kind. A car for the pad on the right, not a flyer
    over it; a tank through three rows of barricades, not a car; a rocket
    down the open right, not a tank; and at the end a flyer over the crate
    maze, not a rocket into it."""
    L = 380
    e = [("Booster", 0.0, 22),
         ("Booster", 3.5, 85), ("Obstacle", 1.0, 100), ("Obstacle", 4.5, 122),
         ("Wall", -2.0, 75), ("Barricade", -3.5, 105),
         ("Barricade", -4.2, 172), ("Barricade", 0.0, 173), ("Barricade", 4.2, 174),
         ("Barricade", -4.2, 196), ("Barricade", 0.0, 197), ("Barricade", 4.2, 198),
         ("Wall", 2.0, 212),
         ("Barricade", -4.2, 226), ("Barricade", 0.0, 227), ("Barricade", 4.2, 228),
         # Crates between the rows, on the line of a racer that never steers.
         ("Obstacle", -1.5, 185), ("Obstacle", -1.5, 240),
         ("Booster", -3.0, 282), ("Obstacle", -1.5, 270), ("Obstacle", -4.0, 296), ("Obstacle", -1.0, 305),
         ("Obstacle", -3.0, 342), ("Obstacle", 0.0, 350), ("Obstacle", 3.0, 344), ("Obstacle", -1.5, 362),
         ("Obstacle", 1.5, 366), ("Obstacle", 4.5, 358), ("Obstacle", -4.5, 356)]
    gates = [(45, "Flyer", "Car"), (150, "Car", "Tank"), (255, "Tank", "Rocket"), (325, "Rocket", "Flyer")]
    forks = [
        (1, [(3.0, [(45, 3.0), (85, 3.5)], [22, 85]),
             (2.0, [(45, 2.0), (85, 3.5)], [85]),
             (-3.0, [(45, -3.0), (120, -3.0)], [])]),
        (125, [(3.0, [(150, 3.0), (240, 3.0)], []),
               (2.0, [(150, 2.5), (240, 2.0)], []),
               (-3.0, [(150, -3.0), (162, 0.0), (240, 0.0)], [])]),
        (235, [(3.0, [(255, 3.0), (315, 3.0)], []),
               (2.0, [(255, 2.5), (315, 2.5)], []),
               (-3.0, [(255, -3.0), (282, -3.0), (315, -2.5)], [282])]),
        (305, [(3.0, [(325, 3.0), (370, 3.0)], []),
               (2.5, [(325, 2.5), (370, 1.0)], []),
               (-3.0, [(325, -3.0), (370, -3.0)], [])]),
    ]
    level("Track03", "Candy", L, e, gates, forks,
          [("Lemon", -4.5, 2.0, "yellow"), ("Teal", 1.5, 2.0, "green"), ("Violet", 4.5, 0.0, "purple")],
          [("Tower", 1.0), ("Lollipop", 1.0), ("Lollipop", 1.3), ("Tree", 1.0), ("Rock", 0.8)], 33,
          piles=[START_PILE], banding=rubber_band(BAND["Track03"]))



# The rivals' pace per level, a factor on every rival's speed each physics
# step (0.9995 settles at about 2.5 % under its vehicle's speed): lower
# is kinder. The layout sets how much a good line gains over a poor one,
# the pace how quick the rivals are on theirs: together they make the
# difficulty curve, tuned with racer --stats 50 (the first level's rivals are
# quick, but its gates are forgiving: a player who steers wins, one who never
# steers mostly comes in last).
BAND = {"Track01": 0.9995, "Track02": 0.9970, "Track03": 0.9986,
        "Track04": 0.9981, "Track05": 0.9969, "Track06": 0.9992, "Track07": 0.9995, "Track08": 0.9972,
        "Track09": 0.9994, "Track10": 0.9988, "Track11": 0.9997, "Track12": 0.9989}


def rubber_band(pace, sprint=0.0, reach=0.03):
    """The level's rubber-banding: every rival at `pace`, and a rival more
    than 1.5 % of the track behind the player catching up the harder the
    further back it is (at its vehicle's full speed `reach` back, 3 % unless
    told, about 18 % over it 2 % further). One ahead is never held back: a
    player slower than the rivals' pace stays behind, a quicker one wins by
    a second or two.

    A rival on the player's own line settles about `reach` behind a player
    at full speed, so one that never steers would beat the rivals that
    drive the same slow kinds; where that shows, a shorter `reach` and a
    `sprint` over the last quarter (added to the pace at the line) let them
    past it, and keep the finish close."""
    def behind(factor):
        return round(factor / pace, 5)
    by_progress = [[0, pace], [1, pace]]
    if sprint:
        by_progress = [[0, pace], [0.75, pace], [1, round(pace + sprint, 5)]]
    return (by_progress,
            [[-1, behind(1.004)], [-0.2, behind(1.0035)], [-(reach + 0.02), behind(1.003)], [-reach, behind(1.0)],
             [-0.015, 1.0], [1, 1.0]])



# Every pair gives a slow kind on the left (a tank or a flyer, 12.5 units a
# second) and a quick one on the right (a car or a rocket), and which is
# better depends on what follows: a racer that never steers keeps left of
# the middle and drives slow kinds all race.
def track04():
    """Snow pass, the first level past the tutorial ones and the one the list
    loops back to: a tank through barricades or a car through crates, a
    snowball rolling across an open stretch, a rocket down the right or a
    flyer over crates, barricade rows a flyer passes over and a car ploughs
    through, and a run of pads the flyer cannot use."""
    c = Course()
    c.tank_field("left")
    c.open_road(44)
    c.rocket_run("right", "Flyer")
    c.barricade_rows("Flyer", "Car")
    c.pad_run("left")
    c.build("Track04", "Snow", [("Frost", -4.5, 2.0, "blue"), ("Pine", 1.5, 2.0, "green"), ("Sleet", 4.5, 0.0, "purple")],
            LOOKS["Snow"], 44, banding=rubber_band(BAND["Track04"], sprint=0.0015, reach=0.025))


def track05():
    """Beach: a rocket down the open right or a tank through crates, pads on
    a zigzag, a flyer over a slalom a rocket has to shove its way through,
    a beach ball on the open road and a second rocket run with a late crate."""
    c = Course()
    c.rocket_run("right", "Tank")
    c.pad_run("right")
    c.flyer_maze("left", "Rocket")
    c.open_road(36)
    c.rocket_run("right", "Flyer", crates=4)
    c.build("Track05", "Beach", [("Coral", -4.5, 2.0, "orange"), ("Surf", 1.5, 2.0, "blue"), ("Sandy", 4.5, 0.0, "yellow")],
            LOOKS["Beach"], 55, banding=rubber_band(BAND["Track05"]))


def track06():
    """Night city: a slalom for a flyer or a rocket, a rocket past four
    crates, tank rows and barricades right across the road."""
    c = Course()
    c.flyer_maze("left", "Rocket")
    c.rocket_run("right", "Flyer", crates=4)
    c.tank_field("left")
    c.barricade_rows("Flyer", "Car")
    c.build("Track06", "Night", [("Neon", -4.5, 2.0, "purple"), ("Volt", 1.5, 2.0, "yellow"), ("Dusk", 4.5, 0.0, "blue")],
            LOOKS["Night"], 66, banding=rubber_band(BAND["Track06"], sprint=0.0015, reach=0.025))


def track07():
    """Windmill valley: the first levels' ideas closer together: a rocket
    or a tank, four rows of barricades, pads, a slalom and barricades for a
    flyer."""
    c = Course()
    c.rocket_run("right", "Tank", crates=4)
    c.tank_field("left", rows=4)
    c.pad_run("left")
    c.flyer_maze("left", "Rocket")
    c.barricade_rows("Flyer", "Car")
    c.build("Track07", "Meadow", [("Clover", -4.5, 2.0, "green"), ("Poppy", 1.5, 2.0, "purple"), ("Daisy", 4.5, 0.0, "yellow")],
            LOOKS["Meadow"], 77, banding=rubber_band(BAND["Track07"]))


def track08():
    """Mesa gauntlet: a rocket run, four rows for a tank, a boulder on the
    open road, a four-row slalom and a last rocket dash."""
    c = Course()
    c.rocket_run("right", "Flyer", crates=4)
    c.tank_field("left", rows=4)
    c.open_road(36)
    c.flyer_maze("left", "Rocket", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.build("Track08", "Canyon", [("Dune", -4.5, 2.0, "orange"), ("Mesa", 1.5, 2.0, "purple"), ("Sage", 4.5, 0.0, "green")],
            LOOKS["Canyon"], 88, banding=rubber_band(BAND["Track08"], sprint=0.0015))


def track09():
    """Blizzard: four pairs with little room between them, the crates
    closer to the lines."""
    c = Course()
    c.rocket_run("right", "Flyer", crates=5)
    c.flyer_maze("left", "Rocket")
    c.tank_field("left", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.build("Track09", "Snow", [("Flurry", -4.5, 2.0, "blue"), ("Glacier", 1.5, 2.0, "purple"), ("Hail", 4.5, 0.0, "green")],
            LOOKS["Snow"], 99, banding=rubber_band(BAND["Track09"]))


def track10():
    """Sugar rush: a four-row slalom, rockets twice, and rows of barricades
    a rocket has to find its way round."""
    c = Course()
    c.flyer_maze("left", "Rocket", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.tank_field("left", other="Rocket", rows=4)
    c.rocket_run("right", "Flyer", crates=5)
    c.build("Track10", "Candy", [("Toffee", -4.5, 2.0, "orange"), ("Mint", 1.5, 2.0, "green"), ("Berry", 4.5, 0.0, "purple")],
            LOOKS["Candy"], 110, banding=rubber_band(BAND["Track10"]))


def track11():
    """Sunset boardwalk: four rows of barricades, a rocket run, a four-row
    slalom a rocket cannot take, and three rows of barricades to finish."""
    c = Course()
    c.tank_field("left", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.flyer_maze("left", "Rocket", rows=4)
    c.barricade_rows("Flyer", "Car", rows=3)
    c.build("Track11", "Beach", [("Reef", -4.5, 2.0, "blue"), ("Shell", 1.5, 2.0, "yellow"), ("Tide", 4.5, 0.0, "green")],
            LOOKS["Beach"], 121, banding=rubber_band(BAND["Track11"]))


def track12():
    """Midnight, the last level: four pairs back to back, each at its
    hardest, rivals as quick as they come."""
    c = Course()
    c.flyer_maze("left", "Rocket", rows=4)
    c.rocket_run("right", "Tank", crates=5)
    c.tank_field("left", rows=4)
    c.rocket_run("right", "Flyer", crates=5)
    c.build("Track12", "Night", [("Midnight", -4.5, 2.0, "purple"), ("Laser", 1.5, 2.0, "yellow"), ("Comet", 4.5, 0.0, "blue")],
            LOOKS["Night"], 132, banding=rubber_band(BAND["Track12"]))


# Play order. Past the last level the list loops back to LOOP_BACK (0-based),
# so the first levels, which teach the kinds one by one, are not replayed.
LEVELS = ["Track%02d" % i for i in range(1, 13)]
LOOP_BACK = 3


def main():
    write_materials()
    write_templates()
    write_mover_templates()
    write_finish_templates()
    track01()
    track02()
    track03()
    track04()
    track05()
    track06()
    track07()
    track08()
    track09()
    track10()
    track11()
    track12()
    write_level_list(LEVELS, LOOP_BACK)
