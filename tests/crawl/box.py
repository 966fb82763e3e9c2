"""The box as the crawler drives it: scripts/run-box with its stand-ins, the program headless at
1280 x 720 reading its events from a pipe (vimmera --events -), a dump of the screen after each
step."""

import json
import os
import plistlib
import queue
import shutil
import signal
import subprocess
import threading
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The program draws a frame within this many seconds of a step, on a loaded machine too.
HANG_SECONDS = 10


class Hang(Exception):
    pass


class Ended(Exception):
    """The program ended: its exit status, or a signal as a negative number."""
    def __init__(self, status):
        super().__init__("the program ended (%s)" % status)
        self.status = status


def prepare_root(root):
    """A root as the first-run set-up leaves it, the store's announcement scripted away as the
    RunBox walks and make-gallery have it; the grid's edit hint is the box's own and is answered."""
    shutil.rmtree(root, ignore_errors=True)
    preferences = os.path.join(root, "var", "mobile", "Library", "Preferences")
    os.makedirs(preferences, exist_ok=True)
    with open(os.path.join(preferences, "com.zelto.dorvane.plist"), "wb") as f:
        plistlib.dump({"KRXSetupDone": True, "DidShowPrivacyNotice": True}, f)
    script = os.path.join(root, "var", "run", "standins", "store", "script.json")
    os.makedirs(os.path.dirname(script), exist_ok=True)
    with open(script, "w") as f:
        json.dump({"messages": {"status": 200, "body": {"messages": []}}}, f)


class Box:
    def __init__(self, root, out, build, log_path):
        self.out = out
        self.count = 0
        environment = dict(os.environ, BUILD=build, VIMMERA_DISPLAY_MODES="1280x720")
        environment.pop("VIMMERA_TEST", None)
        self.log = open(log_path, "ab")
        self.process = subprocess.Popen(
            [os.path.join(SOURCE, "scripts", "run-box"), "--root", root, "--headless", "--events", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, env=environment,
            start_new_session=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode(errors="replace").rstrip("\n"))
        self.lines.put(None)

    def send(self, *lines):
        try:
            self.process.stdin.write(("".join(line + "\n" for line in lines)).encode())
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise Ended(self.process.wait())

    def _await(self, path, seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Hang("no frame %g s after the step" % seconds)
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Ended(self.process.wait())
            if line == "vimmera: wrote " + path:
                return

    def step(self, lines, waited=0, picture=None):
        """Plays `lines`, then answers the screen's dump (the text); `waited` is the real time
        they wait on purpose (pauses, untils), beyond which the frame must come within
        HANG_SECONDS. With `picture` the frame is written there too."""
        self.count += 1
        path = os.path.join(self.out, "step.txt")
        self.send(*lines, "0 dump " + path)
        self._await(path, waited + HANG_SECONDS)
        if picture:
            self.send("0 screenshot " + picture)
            self._await(picture, HANG_SECONDS)
        with open(path, errors="replace") as f:
            return f.read()

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
            except OSError:
                pass
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait()
        self.log.close()
        return self.process.returncode
