#!/usr/bin/env python3
"""Runs the real runner offscreen on files written for its built-in game library.

Usage: run_game_library.py PONDREL PONDREL_PACK SOURCE_DIR

The files are made from the library's own lists (game/Game_Functions.def and
game/Game_Objects.def, read as text): a code chunk naming every compiled function in order
and every object the game names. Such a file runs; the same file with one code name changed,
or without the object `player`, is refused with a message and exit code 1.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

FRAMES = 5


def fail(message, output=""):
    sys.stderr.write(message + "\n" + output[-4000:] + "\n")
    sys.exit(1)


def list_calls(path, macro):
    calls = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            m = re.fullmatch(r"(\w+)\((.*)\)", line)
            if not m:
                fail("%s: unreadable line %r" % (path, line))
            calls.append((m.group(1), [a.strip() for a in m.group(2).split(",")]))
    return [args for name, args in calls if name == macro] if macro else calls


def function_names(source):
    names = []
    for macro, args in list_calls(os.path.join(source, "game", "Game_Functions.def"), None):
        if macro == "GAME_EVENT":
            names.append("psl_Object_%s_%s_%s" % tuple(args))
        elif macro == "GAME_SCRIPT":
            names.append("psl_Script_%s" % args[0])
        elif macro == "GAME_ROOMCC":
            names.append("psl_RoomCC_%s_%s_Create" % tuple(args))
        else:
            fail("unknown line kind %s" % macro)
    return names


def description(codes, objects):
    return {
        "general": {"projectName": "PondrelLibrary", "displayName": "Pondrel library",
                    "width": 64, "height": 48, "roomOrder": [0], "gameSpeed": 60.0},
        "codes": codes,
        "objects": [{"name": name, "visible": True, "depth": 0} for name in objects],
        "rooms": [{"name": "rm_first", "width": 64, "height": 48, "speed": 60, "instances": []}],
    }


def run(runner, pack, work, name, desc):
    source = os.path.join(work, name + ".json")
    with open(source, "w") as f:
        json.dump(desc, f)
    game = os.path.join(work, name + ".win")
    subprocess.run([pack, source, game], check=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               PONDREL_EXIT_AFTER_FRAMES=str(FRAMES), XDG_DATA_HOME=os.path.join(work, "data"))
    r = subprocess.run([runner, "-game", game, "-headless"], cwd=work, env=env, capture_output=True,
                       text=True, timeout=300)
    return r.returncode, r.stdout + r.stderr


def main():
    runner, pack, source = (os.path.abspath(a) for a in sys.argv[1:4])
    codes = function_names(source)
    objects = [args[0] for args in list_calls(os.path.join(source, "game", "Game_Objects.def"), "GAME_OBJECT")]
    with tempfile.TemporaryDirectory() as work:
        code, output = run(runner, pack, work, "whole", description(codes, objects))
        if code != 0 or "Error on load" in output:
            fail("the matching file: exit code %d, expected 0 and no message" % code, output)

        renamed = list(codes)
        renamed[-1] = "psl_Script_from_another_build"
        code, output = run(runner, pack, work, "renamed", description(renamed, objects))
        if code != 1 or "does not match this runner" not in output:
            fail("one code name changed: exit code %d, expected 1 and the mismatch message" % code, output)

        without = [o for o in objects if o != "player"]
        code, output = run(runner, pack, work, "without", description(codes, without))
        if code != 1 or not re.search(r"lacks objects[^\n]*\bplayer\b", output):
            fail("no player: exit code %d, expected 1 and a message naming player" % code, output)
    print("ok")


if __name__ == "__main__":
    main()
