#!/usr/bin/env python3
"""Runs the real runner offscreen on a game-data file made by pondrel-pack.

Usage: run_game.py PONDREL PONDREL_PACK DESCRIPTION.json

Checks: 30 frames end with exit code 0 and a screenshot of the window's size; the start-up
log lines come in order with -debugoutput; a missing game file ends with exit code 1 after
its message.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

STEPS = ["Create Error Form", "Get Resolution", "Create Window", "Init Graphics", "IO Init",
         "Process Messages", "Splash!", "Start Frame", "Part Create Textures",
         "Debug Init Remote Interface", "VM Init", "Create Score Form", "Create Load Form",
         "Do The Work", "PrepareGame()", "Run_Start", "Entering main loop."]


def fail(message, output=""):
    sys.stderr.write(message + "\n" + output[-4000:] + "\n")
    sys.exit(1)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail("not a PNG file: " + path)
    return struct.unpack(">II", head[16:24])


def main():
    runner, pack, description = (os.path.abspath(a) for a in sys.argv[1:4])
    with open(description) as f:
        general = json.load(f)["general"]
    with tempfile.TemporaryDirectory() as work:
        game = os.path.join(work, "data.win")
        subprocess.run([pack, description, game], check=True)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   PONDREL_EXIT_AFTER_FRAMES="30", XDG_DATA_HOME=os.path.join(work, "data"),
                   PONDREL_SCREENSHOT=os.path.join(work, "shot.png"))
        run = subprocess.run([runner, "-game", game, "-debugoutput", os.path.join(work, "log.txt")],
                             cwd=work, env=env, capture_output=True, text=True, timeout=300)
        output = run.stdout + run.stderr
        if run.returncode != 0:
            fail("exit code %d, expected 0" % run.returncode, output)
        at = 0
        for step in STEPS:
            found = run.stdout.find(step + "\n", at)
            if found < 0:
                fail("start-up line missing or out of order: " + step, output)
            at = found + 1
        size = png_size(env["PONDREL_SCREENSHOT"])
        if size != (general["width"], general["height"]):
            fail("screenshot is %dx%d, expected %dx%d" % (size + (general["width"], general["height"])))

        missing = os.path.join(work, "absent.win")
        run = subprocess.run([runner, "-game", missing], cwd=work, env=env, capture_output=True,
                             text=True, timeout=120)
        if run.returncode != 1:
            fail("missing game: exit code %d, expected 1" % run.returncode, run.stdout + run.stderr)
        if "Unable to find game!!: " + missing not in run.stdout:
            fail("missing game: no message", run.stdout + run.stderr)
    print("ok")


if __name__ == "__main__":
    main()
