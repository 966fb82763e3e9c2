#!/usr/bin/env python3
"""Runs test programs with an empty temporary HOME and fails on any file they leave there.

    tests_leave_home_alone.py PROGRAM FILTER [PROGRAM FILTER ...]

Each PROGRAM runs once with --gtest_filter=FILTER. The per-user folders libraries default to
(XDG_CONFIG_HOME and the like) are unset, so that they too fall under the temporary HOME and a
file written there is seen. A program gets the time any one test program has under ctest; one
that has not ended by then is named with what it printed, and the next runs.
"""

import os
import shutil
import subprocess
import sys
import tempfile

PROGRAM_SECONDS = 120

UNSET = ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
         "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_CONFIG_PATH", "PULSE_COOKIE", "PULSE_SERVER",
         "GST_REGISTRY")


def left_in(folder):
    found = []
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            found.append(os.path.relpath(os.path.join(parent, name), folder))
    return sorted(found)


def main(arguments):
    if not arguments or len(arguments) % 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failures = 0
    for program, test_filter in zip(arguments[0::2], arguments[1::2]):
        home = tempfile.mkdtemp(prefix="vimmera-home-")
        environment = {k: v for k, v in os.environ.items() if k not in UNSET}
        environment["HOME"] = home
        name = os.path.basename(program)
        try:
            try:
                run = subprocess.run([program, "--gtest_filter=" + test_filter], env=environment, cwd=home,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     timeout=PROGRAM_SECONDS)
            except subprocess.TimeoutExpired as expired:
                failures += 1
                output = expired.stdout or ""
                if isinstance(output, bytes):
                    output = output.decode(errors="replace")
                print(f"{name} {test_filter}: did not end within {PROGRAM_SECONDS} s\n{output[-4000:]}", flush=True)
                continue
            left = left_in(home)
            if run.returncode != 0 or "[  PASSED  ] 0 tests" in run.stdout:
                failures += 1
                print(f"{name} {test_filter}: the tests did not pass (exit {run.returncode})\n{run.stdout[-4000:]}", flush=True)
            elif left:
                failures += 1
                print(f"{name} {test_filter}: left in HOME: " + ", ".join(left), flush=True)
            else:
                print(f"{name} {test_filter}: HOME left empty", flush=True)
        finally:
            shutil.rmtree(home, ignore_errors=True)
    print(f"{len(arguments) // 2 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
