"""What the end-to-end scripts share: failing with the runner's output, and packing a game
description and running the runner on it offscreen."""
import json
import os
import subprocess
import sys
import tempfile


def fail(message, output=""):
    sys.stderr.write(message + "\n" + output[-4000:] + "\n")
    sys.exit(1)


def pack_and_run(runner, pack, description, frames):
    """Packs the description with pondrel-pack and runs the runner on it for the frames, with
    no display, sound card or save area of the user's; fails unless it exits with 0. Returns
    the runner's standard output and both streams together."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "game.json")
        with open(source, "w") as f:
            json.dump(description, f)
        game = os.path.join(work, "data.win")
        subprocess.run([pack, source, game], check=True)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   PONDREL_EXIT_AFTER_FRAMES=str(frames), XDG_DATA_HOME=os.path.join(work, "data"))
        run = subprocess.run([runner, "-game", game], cwd=work, env=env, capture_output=True, text=True,
                             timeout=300)
        output = run.stdout + run.stderr
        if run.returncode != 0:
            fail("exit code %d, expected 0" % run.returncode, output)
        return run.stdout, output
