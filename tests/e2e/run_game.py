#!/usr/bin/env python3
"""Runs the real runner offscreen on a game-data file made by pondrel-pack.

Usage: run_game.py PONDREL PONDREL_PACK DESCRIPTION.json EXPECTED.png

Checks: 10 frames end with exit code 0 and a screenshot that matches the expected picture
within 2 per channel (the sample's layers, tiles, sprites and instances seen through its view); the
start-up log lines come in order with -debugoutput; with -debug the overlay's fps line puts
glyph pixels on screen; without "-game" the "data.win" beside the runner is played; a missing
game file ends with exit code 1 after its message.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

STEPS = ["Create Error Form", "Get Resolution", "Create Window", "Init Graphics", "IO Init",
         "Process Messages", "Splash!", "Start Frame", "Part Create Textures",
         "Debug Init Remote Interface", "VM Init", "Create Score Form", "Create Load Form",
         "Do The Work", "PrepareGame()", "Run_Start", "Entering main loop."]


def fail(message, output=""):
    sys.stderr.write(message + "\n" + output[-4000:] + "\n")
    sys.exit(1)


def compare(shot, expected):
    """Fails unless both pictures have one size and every channel lies within 2."""
    width, height, rows = png_pixels(shot)
    ew, eh, erows = png_pixels(expected)
    if (width, height) != (ew, eh):
        fail("screenshot is %dx%d, expected %dx%d" % (width, height, ew, eh))
    bad = 0
    for y in range(height):
        for x in range(width):
            got, want = rows[y][x * 4:x * 4 + 4], erows[y][x * 4:x * 4 + 4]
            if any(abs(p - e) > 2 for p, e in zip(got, want)):
                if bad < 5:
                    sys.stderr.write("pixel (%d, %d) is %s, expected %s\n" % (x, y, tuple(got), tuple(want)))
                bad += 1
    if bad:
        fail("%d pixels differ from %s by more than 2" % (bad, expected))


def png_pixels(path):
    """Width, height and rows of 8-bit RGBA bytes of a non-interlaced 8-bit RGBA PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        fail("not a PNG file: " + path)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if depth != 8 or colour != 6 or interlace != 0:
        fail("screenshot is not 8-bit RGBA: depth %d, colour type %d" % (depth, colour))
    at, idat = 8, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def main():
    runner, pack, description, expected = (os.path.abspath(a) for a in sys.argv[1:5])
    with open(description) as f:
        general = json.load(f)["general"]
    with tempfile.TemporaryDirectory() as work:
        game = os.path.join(work, "data.win")
        subprocess.run([pack, description, game], check=True)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   PONDREL_EXIT_AFTER_FRAMES="10", XDG_DATA_HOME=os.path.join(work, "data"),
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
        width, height, _ = png_pixels(env["PONDREL_SCREENSHOT"])
        if (width, height) != (general["width"], general["height"]):
            fail("screenshot is %dx%d, expected %dx%d" % (width, height, general["width"], general["height"]))
        compare(env["PONDREL_SCREENSHOT"], expected)

        # "-debug" shows the overlay: its fps line is drawn in white glyphs over the top rows,
        # above the timing bars (which start at row 8).
        shot = os.path.join(work, "debug.png")
        run = subprocess.run([runner, "-debug", "-game", game], cwd=work,
                             env=dict(env, PONDREL_SCREENSHOT=shot), capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            fail("-debug: exit code %d, expected 0" % run.returncode, run.stdout + run.stderr)
        _, _, rows = png_pixels(shot)
        white = sum(1 for y in range(8) for x in range(64) if rows[y][x * 4:x * 4 + 3] == b"\xff\xff\xff")
        if white < 20:
            fail("-debug: the fps line shows %d white glyph pixels in the top rows, expected 20 or more" % white)

        # Without "-game" the runner plays the "data.win" beside its executable.
        beside = os.path.join(work, "beside")
        os.mkdir(beside)
        copied = os.path.join(beside, os.path.basename(runner))
        try:
            os.link(runner, copied)
        except OSError:
            shutil.copy2(runner, copied)
        shutil.copy2(game, os.path.join(beside, "data.win"))
        run = subprocess.run([copied, "-debugoutput", os.path.join(work, "beside.txt")], cwd=work, env=env,
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            fail("data.win beside the runner: exit code %d, expected 0" % run.returncode, run.stdout + run.stderr)
        if "RunnerLoadGame() - " + os.path.join(beside, "data.win") + "\n" not in run.stdout:
            fail("data.win beside the runner: not the game loaded", run.stdout + run.stderr)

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
