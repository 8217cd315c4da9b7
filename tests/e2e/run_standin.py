#!/usr/bin/env python3
"""Builds the stand-in game data with pondrel-standin and runs its quick-test profile in the
real runner, offscreen.

Usage: run_standin.py PONDREL PONDREL_STANDIN TABLES_DIR [FUNCTION_LIST]

Checks: the three profiles are written (data.win and data/ each); the quick-test file runs 120
frames and ends with exit code 0 without an error message (its code binds); the game profile,
as a first start with no config.ini, plays 300 frames on its boot screen and ends the same way;
a table with a repeated index stops the generator with exit code 1, names the file and line,
and writes nothing; a wrong command line prints the usage, each fault of the tables is a line
of its own, and the notes (music left out, no function list) go to stderr.
"""
import os
import shutil
import subprocess
import sys
import tempfile

CONFIG = ('[sound]\r\nmaster_gain="50.000000"\r\nvsync="0.000000"\r\nwindoww="0.000000"\r\n'
          'language="2.000000"\r\n[gamepad]\r\nvibrate="1.000000"\r\n')


def fail(message, output=""):
    sys.stderr.write(message + "\n" + output[-4000:] + "\n")
    sys.exit(1)


def run_profile(runner, out, profile, env):
    """Runs the profile's data.win in the runner from its folder: exit code 0, no error message."""
    game = os.path.join(out, profile, "data.win")
    run = subprocess.run([runner, "-game", game], cwd=os.path.dirname(game), env=env,
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        fail("%s: exit code %d, expected 0" % (profile, run.returncode), run.stdout + run.stderr)
    if "Error on load" in run.stdout + run.stderr or "FATAL ERROR" in run.stdout + run.stderr:
        fail("%s: the runner reported an error" % profile, run.stdout + run.stderr)


def main():
    runner, standin, tables = (os.path.abspath(a) for a in sys.argv[1:4])
    functions = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "standin")
        command = [standin, "--tables", tables, "--out", out]
        if functions:
            command += ["--functions", functions]
        run = subprocess.run(command, capture_output=True, text=True, timeout=600)
        if run.returncode != 0:
            fail("pondrel-standin: exit code %d, expected 0" % run.returncode, run.stdout + run.stderr)
        for profile in ("game", "play-test", "quick-test"):
            if not os.path.isfile(os.path.join(out, profile, "data.win")):
                fail("no data.win for profile " + profile)
            if not os.path.isdir(os.path.join(out, profile, "data")):
                fail("no data/ folder for profile " + profile)

        # The save area holds the config.ini a player's first run would have written.
        save = os.path.join(work, "xdg", "MorvaneQuillfen")
        os.makedirs(save)
        with open(os.path.join(save, "config.ini"), "w", newline="") as f:
            f.write(CONFIG)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   PONDREL_EXIT_AFTER_FRAMES="120", XDG_DATA_HOME=os.path.join(work, "xdg"))
        run_profile(runner, out, "quick-test", env)

        # The game profile as a first start: no settings file in a save area of its own.
        env = dict(env, PONDREL_EXIT_AFTER_FRAMES="300", XDG_DATA_HOME=os.path.join(work, "xdg-first"))
        run_profile(runner, out, "game", env)

        broken = os.path.join(work, "tables")
        shutil.copytree(tables, broken)
        path = os.path.join(broken, "objects.tsv")
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        lines[3] = lines[3].replace("2\t", "1\t", 1)  # line 4: object 2 claims index 1
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        refused = os.path.join(work, "refused")
        run = subprocess.run([standin, "--tables", broken, "--out", refused], capture_output=True, text=True,
                             timeout=600)
        if run.returncode != 1:
            fail("broken table: exit code %d, expected 1" % run.returncode, run.stdout + run.stderr)
        if "objects.tsv:4: index 1 is given twice or out of order" not in run.stderr:
            fail("broken table: no file:line message", run.stdout + run.stderr)
        if os.path.exists(refused):
            fail("broken table: the generator wrote " + refused)
        check_command_line(standin, tables, work)
    print("ok")


def check_command_line(standin, tables, work):
    """The command line: a wrong argument prints the usage (exit code 2); every fault of the
    tables is a line of its own; the notes go to stderr, the result line to stdout."""
    out = os.path.join(work, "cli-out")
    for args in (["--tables", tables, "--out", out, "--bogus"], ["--tables", tables], ["--out", out],
                 ["--tables", tables, "--out"]):
        run = subprocess.run([standin] + args, capture_output=True, text=True, timeout=600)
        if run.returncode != 2:
            fail("%s: exit code %d, expected 2" % (args, run.returncode), run.stdout + run.stderr)
        if not run.stderr.startswith("usage: pondrel-standin --tables DIR [--functions LIST] --out DIR"):
            fail("%s: no usage line" % args, run.stdout + run.stderr)
        if os.path.exists(out):
            fail("%s: the generator wrote %s" % (args, out))

    # Two bad rows: each its own line, in table order.
    broken = os.path.join(work, "tables-two-faults")
    shutil.copytree(tables, broken)
    path = os.path.join(broken, "sounds.tsv")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for line in (3, 7):  # lines 4 and 8 of the file
        lines[line] = lines[line].replace("\tsfx\t", "\tbeep\t", 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    run = subprocess.run([standin, "--tables", broken, "--out", out], capture_output=True, text=True, timeout=600)
    expected = ('pondrel-standin: sounds.tsv:4: kind "beep" is not sfx, loop or jingle\n'
                'pondrel-standin: sounds.tsv:8: kind "beep" is not sfx, loop or jingle\n')
    if run.returncode != 1 or run.stderr != expected:
        fail("two faults: exit code %d, expected 1 and one line each" % run.returncode, run.stdout + run.stderr)

    # A font folder without the faces.
    faces = os.path.join(work, "no-faces")
    os.makedirs(faces)
    run = subprocess.run([standin, "--tables", tables, "--out", out, "--fonts", faces], capture_output=True, text=True,
                         timeout=600)
    expected = "pondrel-standin: %s: cannot open the font face %s/DejaVuSans.ttf\n" % (faces, faces)
    if run.returncode != 1 or run.stderr != expected:
        fail("no faces: exit code %d, expected 1 and the face named" % run.returncode, run.stdout + run.stderr)
    if os.path.exists(out):
        fail("no faces: the generator wrote " + out)

    # Music asked for without an encoder on the PATH, and no function list: written, with notes.
    env = dict(os.environ, PATH=faces)
    run = subprocess.run([standin, "--tables", tables, "--out", out, "--music"], capture_output=True, text=True,
                         timeout=600, env=env)
    if run.returncode != 0:
        fail("music without an encoder: exit code %d, expected 0" % run.returncode, run.stdout + run.stderr)
    for note in ("pondrel-standin: note: music left out: oggenc (vorbis-tools) is not installed or failed\n",
                 "pondrel-standin: note: no function list given: the files hold no code\n"):
        if note not in run.stderr:
            fail("music without an encoder: no note " + note.strip(), run.stdout + run.stderr)
    if run.stdout != "pondrel-standin: wrote the stand-in game data to %s\n" % out:
        fail("music without an encoder: no result line", run.stdout + run.stderr)
    for profile in ("game", "play-test", "quick-test"):
        if not os.path.isfile(os.path.join(out, profile, "data.win")):
            fail("music without an encoder: no data.win for profile " + profile)
        if any(name.endswith((".ogg", ".wav")) for name in os.listdir(os.path.join(out, profile, "data"))):
            fail("music without an encoder: a track was left in profile " + profile)


if __name__ == "__main__":
    main()
