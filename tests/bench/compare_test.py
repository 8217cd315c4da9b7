#!/usr/bin/env python3
"""bench/compare installs missing packages before it configures or builds anything.

Usage: compare_test.py SOURCE_DIR

Runs bench/compare with stand-ins for dpkg-query and cmake first on PATH; each records its
call. The package check (scripts/bootstrap) must come before the first cmake call.
"""
import os
import stat
import subprocess
import sys
import tempfile


def main():
    root = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "calls.log")
        fakes = {
            # Every package reported as installed: bootstrap installs nothing.
            "dpkg-query": "echo dpkg-query >> '%s'\nprintf 'install ok installed'\n" % log,
            # The build stops at the first cmake call.
            "cmake": "echo \"cmake $*\" >> '%s'\nexit 1\n" % log,
        }
        for name, body in fakes.items():
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
        done = subprocess.run([sys.executable, os.path.join(root, "bench", "compare")], env=env,
                              capture_output=True, text=True, timeout=120)
        calls = open(log).read().split("\n") if os.path.exists(log) else []
        calls = [c for c in calls if c]
        cmake = [i for i, c in enumerate(calls) if c.startswith("cmake")]
        if done.returncode == 0 or not cmake:
            sys.exit("compare_test: expected the stand-in cmake to be called and fail; calls: %r\n%s"
                     % (calls, done.stderr))
        if not calls or calls[0] != "dpkg-query":
            sys.exit("compare_test: cmake ran before the package check; calls: %r" % calls)
    print("compare_test: packages checked before cmake")


if __name__ == "__main__":
    main()
