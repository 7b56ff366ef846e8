#!/usr/bin/env python3
"""Writes demo.keys: the key script that builds the demo game through the workbench itself.

Run it from this folder after changing the world below; the workbench is driven exactly as a
game master would drive it, so the script also shows how a world is built by hand.
"""

# The continent: columns 15..28, rows 6..18 of the 43 x 25 map, the rest unexplored.
LEFT, RIGHT, TOP, BOTTOM = 15, 28, 6, 18

# Terrain numbers: 1 Wasser, 2 Tiefland, 3 Tiefland-Wald, 4 Tiefland-Sumpf, 5 Tiefland-Wüste,
# 6 Hochland, 7 Hochland-Wald, 10 Bergland, 11 Bergland-Wald, 13 Gebirge, 14 Gebirge-Wald.
def terrain(x, y):
    if x in (LEFT, RIGHT) or y in (TOP, BOTTOM):
        return 1  # the coast
    if 20 <= x <= 22 and 9 <= y <= 12:
        return 13 if (x + y) % 2 == 0 else 14  # the mountains in the middle
    if 19 <= x <= 23 and 8 <= y <= 13:
        return 10 if (x * 3 + y) % 4 else 11
    if y >= 15:
        return 5 if x % 3 == 0 else 4  # the dry south and its marshes
    return [2, 2, 3, 6, 2, 7, 3, 2][(x * 5 + y * 3) % 8]


def owner(x, y):
    if terrain(x, y) in (1, 10, 11, 13, 14):
        return 0  # water and mountains belong to nobody
    if x <= 19:
        return 1  # Nordmark in the west
    if x >= 24:
        return 2  # Ostmark in the east
    if y >= 14:
        return 3  # Südmark in the south
    return 0


def move(fx, fy, tx, ty):
    keys = ""
    keys += ("<Right>" if tx > fx else "<Left>") * abs(tx - fx)
    keys += ("<Down>" if ty > fy else "<Up>") * abs(ty - fy)
    return keys


def number(command, value):
    return f"{command}{value}<Ret>"


lines = []
# The players: owner numbers 1 to 4 are their places in the list.
lines.append("$Anna<Ret>Nordmark<Ret>")
lines.append("$Bert<Ret>Ostmark<Ret>")
lines.append("$Carla<Ret>Südmark<Ret>")
lines.append("$Klaus<Ret>Piraten<Ret>")

# Terrain and owners, row by row in a snake from the corner.
x, y = 21, 12
for row in range(TOP, BOTTOM + 1):
    columns = range(LEFT, RIGHT + 1) if (row - TOP) % 2 == 0 else range(RIGHT, LEFT - 1, -1)
    for column in columns:
        keys = move(x, y, column, row)
        x, y = column, row
        keys += "*" * terrain(x, y)
        if owner(x, y):
            keys += number("4", owner(x, y))
        lines.append(keys)

# Populations for every field from its terrain.
lines.append("&")

def goto(tx, ty):
    global x, y
    keys = move(x, y, tx, ty)
    x, y = tx, ty
    return keys

# Each realm: a capital field with its Hauptstadt, a Stadt or Dorf, a warrior troop with
# its leader inside, its ruler, a treasury and a trade card. Children are numbered in the
# order they were made, so "3" and the number opens each one for editing.
def realm(cx, cy, name, capital, warriors, value, gold, good):
    lines.append(goto(cx, cy) + "1" + name + "<Ret>")
    lines.append("91<Ret>1<Ret>" + "31<Ret>1" + capital + "<Ret>68000<Ret><Ret>")
    lines.append("92<Ret>2<Ret>" + "32<Ret>" + number("6", warriors) + number("7", value) +
                 "92<Ret>9<Ret><Ret>")
    lines.append("92<Ret>1<Ret>" + "33<Ret>1Herrscher<Ret><Ret>")
    lines.append("93<Ret>" + "34<Ret>" + number("6", gold) + "<Ret>")  # gold counts by Anzahl
    lines.append(f"94<Ret>{good}<Ret>")

realm(17, 10, "Nordtal", "Nordburg", 1200, 3, 25000, 7)
realm(26, 11, "Ostfurt", "Osthafen", 800, 5, 18000, 31)
realm(21, 16, "Suedhain", "Sonnstadt", 600, 2, 9000, 35)

# More towns and troops about the land.
lines.append(goto(18, 13) + "1Birkenau<Ret>" + "91<Ret>3<Ret>31<Ret>62500<Ret><Ret>")
lines.append(goto(25, 8) + "1Felsbach<Ret>" + "91<Ret>4<Ret>" + "92<Ret>3<Ret>32<Ret>6300<Ret>74<Ret><Ret>")
lines.append(goto(24, 15) + "91<Ret>2<Ret>31<Ret>64000<Ret><Ret>")
# A pirate ship on the coast, with gold aboard.
lines.append(goto(28, 12) + "44<Ret>" + "92<Ret>4<Ret>31<Ret>640<Ret>7345<Ret>" +
             "93<Ret>31<Ret>62000<Ret><Ret><Ret>")
# A camouflaged troop of Ostmark: on the map it looks like a Dorf.
lines.append(goto(23, 11) + "92<Ret>2<Ret>31<Ret>42<Ret>6150<Ret>95<Ret>31<Ret>53<Ret>" +
             "82<Ret>Gebäude<Ret><Ret><Ret><Ret>")

# Save the world and the players.
lines.append("\\")

# Anna of Nordmark is shown what her capital sees: choose her, the copy mode, Return on the
# capital, the player view, save her map, back to the whole world.
x, y = 21, 12
lines.append("?1<Ret>c" + move(21, 12, 17, 10) + "<Ret>s\\s")

with open("demo.keys", "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
