#!/usr/bin/env python3
"""Runs the real runner offscreen on a game whose objects run on bytecode.

Usage: run_bytecode_game.py PONDREL PONDREL_PACK

The game is the frame-loop fixture of the compiled-code tests written as bytecode: object 0
with create, game start, room start, begin step and step events, two instances of it in
the first room, and a room creation code. Every body prints its event's number with
show_debug_message; 30 frames must print the same event trace as the compiled fixture.
"""
import os
import sys

from e2e_common import fail, pack_and_run

CREATE, GAME_START, ROOM_START, BEGIN_STEP, STEP, ROOM_CREATION_CODE = 1, 2, 3, 4, 5, 6
FRAMES = 30


def body(number):
    """push.i number; conv.i.v; call show_debug_message(1); popz.v"""
    return [(0x84 << 24) | (15 << 16) | number,
            (0x07 << 24) | (5 << 20) | (2 << 16),
            (0xD9 << 24) | (2 << 16) | 1, 0,
            (0x9E << 24) | (5 << 16)]


def description():
    numbers = [CREATE, GAME_START, ROOM_START, BEGIN_STEP, STEP, ROOM_CREATION_CODE]
    codes = [{"name": "event_code_%d" % n, "words": body(n)} for n in numbers]
    code_of = {n: i for i, n in enumerate(numbers)}
    return {
        "general": {"projectName": "PondrelBytecode", "displayName": "Pondrel bytecode",
                    "width": 64, "height": 48, "roomOrder": [0], "gameSpeed": 60.0},
        "codes": codes,
        "functions": [{"name": "show_debug_message", "places": [[i, 2] for i in range(len(codes))]}],
        "objects": [{"name": "hero", "visible": True, "depth": 0, "events": [
            {"type": 0, "subtype": 0, "actions": [code_of[CREATE]]},
            {"type": 7, "subtype": 2, "actions": [code_of[GAME_START]]},
            {"type": 7, "subtype": 4, "actions": [code_of[ROOM_START]]},
            {"type": 3, "subtype": 1, "actions": [code_of[BEGIN_STEP]]},
            {"type": 3, "subtype": 0, "actions": [code_of[STEP]]}]}],
        "rooms": [{"name": "rm_first", "width": 64, "height": 48, "speed": 60,
                   "creationCode": code_of[ROOM_CREATION_CODE],
                   "instances": [{"x": 8, "y": 8, "object": 0, "id": 100001},
                                 {"x": 16, "y": 8, "object": 0, "id": 100002}]}],
    }


def main():
    runner, pack = (os.path.abspath(a) for a in sys.argv[1:3])
    stdout, output = pack_and_run(runner, pack, description(), FRAMES)
    trace = [int(line) for line in stdout.splitlines() if line.strip().isdigit()]
    start = [CREATE, CREATE, GAME_START, GAME_START, ROOM_CREATION_CODE, ROOM_START, ROOM_START]
    expected = start + [BEGIN_STEP, BEGIN_STEP, STEP, STEP] * FRAMES
    if trace != expected:
        fail("event trace %s, expected %s" % (trace, expected), output)
    print("ok")


if __name__ == "__main__":
    main()
