#!/usr/bin/env python3
"""Runs the real runner on a bytecode game that draws random numbers in its global
initialisation and again in its first room's creation code.

Usage: run_random_before_start.py PONDREL PONDREL_PACK

A fresh process starts with the generator seeded with 0, and the game's start seeds it with 0
again: random, irandom and choose give the same numbers in both places, and not all zero.
"""
import os
import sys

from e2e_common import fail, pack_and_run

MARK = 31337
FRAMES = 3


class Body:
    """The words of one code body and the places of the functions it calls."""

    def __init__(self):
        self.words = []
        self.calls = []  # (function name, word index of the call)

    def push(self, number):
        # push.e number; conv.i.v
        self.words += [(0x84 << 24) | (15 << 16) | (number & 0xFFFF), (0x07 << 24) | (5 << 20) | (2 << 16)]

    def call(self, name, count):
        self.calls.append((name, len(self.words)))
        self.words += [(0xD9 << 24) | (2 << 16) | count, 0]

    def show(self):
        self.call("show_debug_message", 1)
        self.words.append((0x9E << 24) | (5 << 16))  # popz.v


def draws():
    b = Body()
    b.push(MARK)
    b.show()
    b.push(100)
    b.call("random", 1)
    b.show()
    b.push(30000)
    b.call("irandom", 1)
    b.show()
    for n in (11, 22, 33, 44, 55, 66, 77, 88):
        b.push(n)
    b.call("choose", 8)
    b.show()
    return b


def description():
    bodies = [draws(), draws()]
    codes = [{"name": name, "words": b.words} for name, b in zip(("glob_init", "room_first_create"), bodies)]
    places = {}
    for index, b in enumerate(bodies):
        for name, at in b.calls:
            places.setdefault(name, []).append([index, at])
    return {
        "general": {"projectName": "PondrelRandom", "displayName": "Pondrel random",
                    "width": 32, "height": 32, "roomOrder": [0], "gameSpeed": 60.0},
        "codes": codes,
        "functions": [{"name": name, "places": p} for name, p in places.items()],
        "globalInit": [0],
        "rooms": [{"name": "rm_first", "width": 32, "height": 32, "speed": 60, "creationCode": 1}],
    }


def groups(stdout):
    """The lines after each mark line, three to a group."""
    lines = [line.strip() for line in stdout.splitlines()]
    found = []
    for i, line in enumerate(lines):
        if line == str(MARK):
            found.append(lines[i + 1:i + 4])
    return found


def main():
    runner, pack = (os.path.abspath(a) for a in sys.argv[1:3])
    stdout, output = pack_and_run(runner, pack, description(), FRAMES)
    found = groups(stdout)
    if len(found) != 2:
        fail("%d groups of numbers, expected 2" % len(found), output)
    before, after = found
    if before != after:
        fail("the global initialisation drew %s, the room after the game's start %s" % (before, after), output)
    if all(float(x) == 0 for x in before):
        fail("every number drawn is 0: %s" % before, output)
    if before[2] not in ("11", "22", "33", "44", "55", "66", "77", "88"):
        fail("choose gave %s, none of its arguments" % before[2], output)
    print("ok")


if __name__ == "__main__":
    main()
