#!/usr/bin/env python3
"""The stand-in services of standins/ and scripts/run-box, which starts the program against them.

    run_box_test.py SOURCE BUILD

Every stand-in is started on 127.0.0.1 only; nothing here reaches any other address.
"""

import http.client
import json
import os
import plistlib
import re
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "standins"))
from standin import plist_xml  # noqa: E402

SOURCE = BUILD = None
STANDINS = ["store/fakestore.py", "cloudphotos/fake_cloud.py", "zado/zado_stub.py", "updates/updateserver.py",
            "radio/radioserver.py"]
TLS = {"store/fakestore.py", "zado/zado_stub.py", "updates/updateserver.py"}
APPLIANCE_TITLES = ["Movies", "TV Shows", "Music", "Computers", "Settings"]
DEMO_TITLES = ["Demo Channel 1", "Demo Channel 2", "Demo Channel 3", "Demo Channel 4", "Duzuraz"]
SERVICES = ["store", "radio", "photos", "cdn", "control", "updates", "duzuraz-config", "videoservice", "photoshare"]
# Longest a step may take before the test gives up on the event it waits for (a machine under
# load makes keys and starts the program slowly); never a wait for time itself.
PATIENCE = 240
# The first line of a walk from the main menu: its channels come from the store front's answer.
STORE_FRONT = "0 until KRXStoreFrontProcessingDidCompleteNotification\n"


def video_titles(kind):
    """The stand-in store's titles of one kind ("movies", "tv"), in their order."""
    with open(os.path.join(SOURCE, "standins", "content", "store", "video.json")) as f:
        return [title["title"] for title in json.load(f)[kind]]


def wait_for(condition, what, process=None):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise AssertionError("%s: the process ended (%s) first" % (what, process.returncode))
        time.sleep(0.05)
    raise AssertionError("gave up waiting for " + what)


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def process_state(pid):
    """The fields of /proc/PID/stat after the command's name (state first, start time at 19), or
    None when no such process is."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def alive(pid, started=None):
    """Whether `pid` runs and has not ended unwaited; with `started`, whether it is still the
    process that started then: on a busy machine pids come round again within seconds."""
    fields = process_state(pid)
    return bool(fields) and fields[0] != "Z" and (started is None or fields[19] == started)


def raw_get(port, path, tls, ca=None):
    """The status of GET `path` sent as it stands (no client tidies its dots away)."""
    connection_class = http.client.HTTPSConnection if tls else http.client.HTTPConnection
    kwargs = {}
    if tls:
        context = ssl.create_default_context(cafile=ca) if ca else ssl._create_unverified_context()
        kwargs["context"] = context
    connection = connection_class("127.0.0.1", port, timeout=30, **kwargs)
    try:
        connection.putrequest("GET", path, skip_accept_encoding=True)
        connection.endheaders()
        return connection.getresponse().status
    finally:
        connection.close()


class StandInTest(unittest.TestCase):
    def start(self, script, folder, *extra, stderr=subprocess.DEVNULL):
        process = subprocess.Popen([sys.executable, os.path.join(SOURCE, "standins", script), "--dir", folder,
                                    "--port", "0", *extra], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=stderr)

        def end():
            if process.poll() is None:
                process.kill()
                process.wait()
        self.addCleanup(end)
        return process

    def test_each_refuses_to_listen_anywhere_but_loopback(self):
        for script in STANDINS:
            for address in ("0.0.0.0", "::", "192.0.2.1", "localhost"):
                with self.subTest(script=script, address=address), tempfile.TemporaryDirectory() as folder:
                    process = self.start(script, folder, "--bind", address, stderr=subprocess.PIPE)
                    _, error = process.communicate(timeout=PATIENCE)
                    self.assertEqual(process.returncode, 2, error)
                    self.assertIn(b"refusing to listen on " + address.encode(), error)
                    self.assertFalse(os.path.exists(os.path.join(folder, "port")))

    def test_each_answers_404_outside_its_folder_and_ends_on_sigterm(self):
        for script in STANDINS:
            with self.subTest(script=script), tempfile.TemporaryDirectory() as folder:
                # A file beside the folder that a ".." would reach.
                with open(os.path.join(folder, "secret"), "w") as f:
                    f.write("not to be served")
                os.makedirs(os.path.join(folder, "www"), exist_ok=True)
                process = self.start(script, folder)
                port_file = os.path.join(folder, "port")
                port = int(wait_for(lambda: read(port_file).split(), script + "'s port", process)[0])
                for path in ("/../secret", "/%2e%2e/secret", "/www/../../secret", "/../../../../etc/passwd"):
                    self.assertEqual(raw_get(port, path, script in TLS), 404, path)
                process.send_signal(signal.SIGTERM)
                self.assertIsNotNone(process.wait(timeout=PATIENCE))

    def test_the_demo_pages_channel_locks_its_page_until_the_demo_account_signs_in(self):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copytree(os.path.join(SOURCE, "standins", "content", "store"), folder, dirs_exist_ok=True)
            process = self.start("store/fakestore.py", folder)
            port = int(wait_for(lambda: read(os.path.join(folder, "port")).split(), "the store's port", process)[0])
            ca = os.path.join(folder, "ca.pem")

            def request(method, route, body=None, **headers):
                connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=30,
                                                         context=ssl.create_default_context(cafile=ca))
                try:
                    connection.request(method, route, body=body, headers=headers)
                    answer = connection.getresponse()
                    return answer.status, answer.read()
                finally:
                    connection.close()

            def sign_in(password):
                status, body = request("POST", "/authenticate", "zeltoId=alice&password=" + password,
                                       **{"Content-Type": "application/x-www-form-urlencoded"})
                self.assertEqual(status, 200)
                return plistlib.loads(body)["status"]

            locked = "/channels/demo-pages/locked.xml"
            self.assertEqual(request("GET", locked)[0], 401)
            self.assertEqual(request("GET", locked, **{"X-Dsid": "1001"})[0], 401, "a person id alone is no sign-in")
            self.assertNotEqual(sign_in("wrong"), 0)
            self.assertEqual(request("GET", locked, **{"X-Dsid": "1001"})[0], 401, "a refused sign-in unlocks nothing")
            self.assertEqual(sign_in("secret"), 0)
            for dsid, status in (("1001", 200), ("1002", 401), ("", 401)):
                with self.subTest(dsid=dsid):
                    answer, body = request("GET", locked, **({"X-Dsid": dsid} if dsid else {}))
                    self.assertEqual(answer, status)
                    if status == 200:
                        self.assertIn(b'<dialog id="demo-pages.locked">', body)
            # The channel's files name the service's own address, the bag included.
            status, body = request("GET", "/channels/demo-pages/video-bag.plist")
            self.assertEqual(status, 200)
            self.assertEqual(plistlib.loads(body)["root-url"],
                             "https://127.0.0.1:%d/channels/demo-pages/video.xml" % port)
            self.assertNotIn(b"{base}", request("GET", "/channels/demo-pages/video.xml")[1])


class RunBoxTest(unittest.TestCase):
    # One root serves the runs that do not look at its first run: making its keys and media is
    # the slow part of a run.
    @classmethod
    def setUpClass(cls):
        cls.shared_root = tempfile.mkdtemp(prefix="vimmera-run-box-")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", cls.shared_root])

    def setUp(self):
        self.root = self.shared_root
        self.start_times = {}  # pid: its start time, read while the stand-ins run

    def use_fresh_root(self):
        self.root = tempfile.mkdtemp(prefix="vimmera-run-box-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.root]))

    def folder(self, service):
        return os.path.join(self.root, "var", "run", "standins", service)

    def mark_set_up(self):
        """The runs here look at the menu: the root is one that went through first-run set-up, as
        scripts/make-demo-root leaves its roots."""
        preferences = os.path.join(self.root, "var", "mobile", "Library", "Preferences")
        os.makedirs(preferences, exist_ok=True)
        path = os.path.join(preferences, "com.zelto.dorvane.plist")
        values = {}
        if os.path.exists(path):
            with open(path, "rb") as f:
                values = plistlib.load(f)
        values.update({"KRXSetupDone": True, "DidShowPrivacyNotice": True})
        with open(path, "wb") as f:
            f.write(plist_xml(values))
        self.quiet_store_messages()

    def quiet_store_messages(self):
        """The store stand-in answers an empty message list, so that its announcement does not pop
        up over a walk that sits on the main menu past the messages' first delivery."""
        script = os.path.join(self.folder("store"), "script.json")
        os.makedirs(os.path.dirname(script), exist_ok=True)
        answers = {}
        if os.path.exists(script):
            with open(script) as f:
                answers = json.load(f)
        answers["messages"] = {"status": 200, "body": {"messages": []}}
        with open(script, "w") as f:
            json.dump(answers, f)

    def run_box(self, *args, set_up=True, **kwargs):
        if set_up:
            self.mark_set_up()
        environment = dict(os.environ, BUILD=BUILD)
        return subprocess.Popen([os.path.join(SOURCE, "scripts", "run-box"), "--root", self.root, *args],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                env=environment, **kwargs)

    def service_preferences(self):
        try:
            with open(os.path.join(self.root, "var/mobile/Library/Preferences/com.zelto.vimmera.services.plist"),
                      "rb") as f:
                return plistlib.load(f)
        except FileNotFoundError:
            return {}

    def written_pids(self):
        """The pids run-box wrote, read while its stand-ins run."""
        pids = {}
        for service in SERVICES:
            text = read(os.path.join(self.folder(service), "pid")).strip()
            if text:
                pids[service] = int(text)
                fields = process_state(int(text))
                if fields:
                    self.start_times.setdefault(int(text), fields[19])
        return pids

    def events_run(self, events, set_up=True, options=()):
        """Plays `events` once. They play on the program's manual clock, which does not wait for
        the stand-ins' answers: a walk waits with until lines for the notifications that say what
        it needs came (the store front's answer first, since the main menu's channels come from
        it)."""
        path = os.path.join(self.root, "walk.events")
        with open(path, "w") as f:
            f.write(events)
        dump = os.path.join(self.root, "screen.txt")
        png = os.path.join(self.root, "frame.png")
        process = self.run_box("--headless", *options, "--events", path, "--dump", dump, "--screenshot", png,
                               set_up=set_up)
        # The pids are read while the program runs: run-box removes their files at the end.
        pids = wait_for(lambda: len(self.written_pids()) == len(SERVICES) and self.written_pids(),
                        "every stand-in's pid", process)
        out, _ = process.communicate(timeout=PATIENCE)
        return process.returncode, out.decode(errors="replace"), read(dump), pids

    def assert_none_alive(self, pids, out):
        for service, pid in pids.items():
            self.assertFalse(alive(pid, self.start_times.get(pid)), "%s (pid %d) still runs\n%s" % (service, pid, out))

    def test_the_main_menu_lists_the_demo_channels_and_each_service_is_named_once(self):
        # Movies, the focused entry, shows its top shelf once the store's page has come.
        status, out, dump, pids = self.events_run(STORE_FRONT + "0 until KRXStoreTopShelfTitlesDidChangeNotification\n"
                                                  "8 wait\n")
        self.assertEqual(status, 0, out)
        for title in APPLIANCE_TITLES + DEMO_TITLES:
            self.assertIn('"%s"' % title, dump, "the main menu lacks " + title + "\n" + out)
        shelf = dump[dump.index("GXMediaShelfView"):]
        for title in video_titles("movies"):
            self.assertIn('GXPosterControl', shelf)
            self.assertRegex(shelf, r'GXPosterControl \([^)]*\) text="%s"' % re.escape(title), dump)
        self.assertNotIn("Failed to allow loading of appliance", out)
        for service in SERVICES:
            self.assertEqual(len(re.findall(r"^run-box: %s: started " % service, out, re.M)), 1, out)
        self.assertIn("store: bag https://127.0.0.1:", out)
        self.assertNotIn("did not start", out)
        self.assert_none_alive(pids, out)

    def test_a_new_roots_set_up_and_main_menu_log_no_error_and_no_failure(self):
        # What a new user meets first: the first-run set-up (tests/system/setup.events: the
        # internet test fails, as run-box's program has no network of its own, and the set-up
        # goes on without it), then the main menu with the store front's channels; the program
        # then ends. Not a line of the run's log is at an error level (1 or 2) or says "Failed to".
        with open(os.path.join(SOURCE, "tests", "system", "setup.events")) as f:
            walk = f.read()
        last = max(float(line.split()[0]) for line in walk.splitlines() if line.strip() and not line.startswith("#"))
        events = walk + "%g until KRXStoreFrontProcessingDidCompleteNotification\n%g wait\n" % (last, last + 3)
        self.use_fresh_root()
        status, out, dump, pids = self.events_run(events, set_up=False)
        self.assertEqual(status, 0, out)
        self.assertIn("KRXMainMenuController", dump.split("Screen:")[0], out)
        for title in DEMO_TITLES:
            self.assertIn('"%s"' % title, dump, "the main menu lacks " + title + "\n" + out)
        bad = [line for line in out.splitlines() if re.search(r"\] <[12]> ", line) or "Failed to" in line]
        self.assertEqual(bad, [], out)
        self.assert_none_alive(pids, out)

    def test_a_screenshot_run_ends_every_stand_in_and_a_second_run_reuses_the_root(self):
        self.use_fresh_root()
        png = os.path.join(self.root, "menu.png")
        first = self.run_box("--headless", "--screenshot", png, "--after", "5")
        pids = wait_for(lambda: len(self.written_pids()) == len(SERVICES) and self.written_pids(),
                        "every stand-in's pid", first)
        out, _ = first.communicate(timeout=PATIENCE)
        out = out.decode(errors="replace")
        self.assertEqual(first.returncode, 0, out)
        with open(png, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assert_none_alive(pids, out)
        self.assertIn("making the stand-ins' CA", out)
        ca = read(os.path.join(self.root, "etc", "trust", "anchors.pem"))
        self.assertIn("BEGIN CERTIFICATE", ca)
        # The update stand-in's catalogue (nothing newer) verifies under the root's own key.
        www = os.path.join(self.folder("updates"), "www")
        verified = subprocess.run(["openssl", "pkeyutl", "-verify", "-pubin", "-rawin", "-inkey",
                                   os.path.join(self.root, "etc", "trust", "update-signing.pem"),
                                   "-in", os.path.join(www, "catalogue.plist"),
                                   "-sigfile", os.path.join(www, "catalogue.plist.sig")], capture_output=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        with open(os.path.join(www, "catalogue.plist"), "rb") as f:
            self.assertEqual(plistlib.load(f), {"Assets": []})
        # The root's device file names a product type, so the update engine has a model to ask for.
        device_path = os.path.join(self.root, "etc", "vimmera", "device.plist")
        with open(device_path, "rb") as f:
            device = plistlib.load(f)
        self.assertTrue(device.get("ProductType"), device)
        self.assertTrue(device.get("SystemVersion"), device)
        self.assertNotIn("Failed to get model ID", out)
        # The root is provisioned with a store demo access sequence of its own, named once.
        sequence = device.get("StoreDemoAccessSequence")
        self.assertEqual(len(sequence or []), 6, device)
        self.assertTrue(set(sequence) <= {6, 7}, device)
        names = " ".join({6: "Left", 7: "Right"}[code] for code in sequence)
        self.assertIn("store demo access sequence (its device file's StoreDemoAccessSequence): " + names, out)
        # What the root's device file already says stays (an applied update rewrote the version).
        device["SystemVersion"] = "9.9"
        del device["ProductType"]
        with open(device_path, "wb") as f:
            f.write(plist_xml(device))

        # The second run finds the photo stand-in unable to write its port file: it is reported
        # with its log's last lines and the program starts without it (and without its URL).
        os.makedirs(os.path.join(self.folder("photos"), "port.tmp"))
        second = self.run_box("--headless", "--screenshot", png, "--after", "0")
        out, _ = second.communicate(timeout=PATIENCE)
        out = out.decode(errors="replace")
        self.assertEqual(second.returncode, 0, out)
        self.assertNotIn("making the stand-ins' CA", out)
        self.assertEqual(read(os.path.join(self.root, "etc", "trust", "anchors.pem")), ca)
        report = out[out.index("run-box: photos did not start; the last lines of"):]
        self.assertIn("IsADirectoryError", report)
        self.assertIn("store: bag https://", out, "the program started without the photo stand-in")
        self.assertNotIn("services: CloudPhotosURL", out, "the program was told of no photo service")
        with open(device_path, "rb") as f:
            kept = plistlib.load(f)
        self.assertEqual(kept["SystemVersion"], "9.9")
        self.assertTrue(kept.get("ProductType"), kept)
        self.assertEqual(kept["StoreDemoAccessSequence"], sequence)
        self.assertNotIn("store demo access sequence", out)
        self.assertEqual(self.service_preferences(), {}, "no service is named once the stand-ins are gone")

    def test_sigint_to_run_box_ends_the_program_and_every_stand_in(self):
        process = self.run_box("--headless")
        pids = wait_for(lambda: len(self.written_pids()) == len(SERVICES) and self.written_pids(),
                        "every stand-in's pid", process)
        # The program is up once its start-up has pointed the store at its stand-in.
        log = []

        def started():
            line = process.stdout.readline().decode(errors="replace")
            log.append(line)
            return "store: bag https://" in line or not line

        wait_for(started, "the program's start")
        process.send_signal(signal.SIGINT)
        out, _ = process.communicate(timeout=PATIENCE)
        out = "".join(log) + out.decode(errors="replace")
        self.assertEqual(process.returncode, 0, out)
        self.assert_none_alive(pids, out)
        self.assertEqual(self.written_pids(), {}, "run-box leaves no pid file behind")
        self.assertEqual(self.service_preferences(), {}, "no service is named once the stand-ins are gone")

    def test_choosing_a_demo_channel_opens_its_first_page_from_the_stand_in(self):
        # Down to the channels' row, past the edit hint (a new root's first run shows it), Left to
        # its first entry (a press at the row's end does nothing), into it, and on until its page
        # has come and its first row's preview shows its picture.
        events = STORE_FRONT + ("8 Down\n8.8 Select\n9.3 Left\n9.8 Left\n10.3 Left\n10.8 Left\n12 Select\n"
                                "13 until GXAsyncControlCreationNotification\n"
                                "13 until GXCoverArtImageLayerUpdatedNotification\n")
        self.use_fresh_root()
        log = os.path.join(self.folder("store"), "requests.log")
        if os.path.exists(log):
            os.remove(log)

        def paths():
            return [json.loads(line)["path"] for line in read(log).splitlines()]

        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertIn("KRXFeedRootController", dump.split("Screen:")[0], out)
        self.assertTrue(any(p.startswith("/channels/demo-1/") for p in paths()), paths())
        self.assertIn("/bag", paths())
        self.assertIn("/channels/demo-1/app.js", paths(), out)
        # The preview beside the rows shows the page's picture, not an empty frame.
        self.assertIn("/channels/demo-1/harbour.png", paths(), out)
        scripts = [p for p in paths() if p.endswith("/app.js")]
        self.assertEqual(set(scripts), {"/channels/demo-1/app.js"}, "only the chosen channel starts")

    def test_the_duzuraz_stand_ins_sign_in_and_play_a_title_of_the_channel_from_the_cdn(self):
        # The client's own player tool, pointed as the box is at run-box's control stand-in, its
        # account interface and the root's CA: the control stand-in authorizes the channel's first
        # title on the CDN run-box started, whose ffmpeg-made files the box's player plays.
        player = os.path.join(BUILD, "tests", "Duzuraz", "duzuraz_play")
        self.assertTrue(os.access(player, os.X_OK), player + " is missing; build the duzuraz_play target")
        process = self.run_box("--headless")
        self.addCleanup(lambda: process.poll() is None and (process.send_signal(signal.SIGINT), process.wait()))
        # The program's log is read as it comes, so a full pipe never holds the program up.
        log = []
        reader = threading.Thread(target=lambda: log.append(process.stdout.read()), daemon=True)
        reader.start()
        pids = wait_for(lambda: len(self.written_pids()) == len(SERVICES) and self.written_pids(),
                        "every stand-in's pid", process)
        ports = {name: int(read(os.path.join(self.folder(name), "port")).split()[0])
                 for name in ("cdn", "control", "duzuraz-config")}
        with open(os.path.join(SOURCE, "standins", "content", "duzuraz", "titles.json")) as f:
            title = json.load(f)["titles"][0]
        with open(os.path.join(SOURCE, "standins", "content", "duzuraz", "accounts.json")) as f:
            account = json.load(f)["accounts"][0]

        def play(movie, seconds):
            return subprocess.run(
                [player, "https://127.0.0.1:%d/zado/controller" % ports["control"],
                 os.path.join(self.root, "etc", "trust", "anchors.pem"), str(movie), str(seconds),
                 "--api-host", "127.0.0.1:%d" % ports["duzuraz-config"], "--login", account["email"],
                 account["password"]],
                stdin=subprocess.DEVNULL, capture_output=True, timeout=PATIENCE,
                env=dict(os.environ, VIMMERA_AUDIO_SINK="fakesink"))

        played = play(title["movieid"], 3)
        out = played.stdout.decode(errors="replace")
        self.assertEqual(played.returncode, 0, out + played.stderr.decode(errors="replace")[-3000:])
        lines = out.splitlines()
        for name in ("DuzurazDidLoginNotification", "DuzurazDidMediaAuthorizeNotification",
                     "DuzurazDidMediaOpenNotification", "DuzurazDidMediaCloseNotification"):
            self.assertTrue(any(line.startswith(name) for line in lines), name + "\n" + out)
        self.assertIn("url dzhls://127.0.0.1/index.m3u8", lines, out)
        self.assertIn("variant 800", lines, out)
        seconds = [float(line.split()[1]) for line in lines if line.startswith("played ")]
        self.assertTrue(seconds and seconds[0] >= 2.9, out)
        # A title the stand-in does not know is refused, and the open fails.
        refused = play(123, 1)
        out = refused.stdout.decode(errors="replace")
        self.assertIn("DuzurazDidFailMediaOpenNotification", out)
        self.assertNotIn("DuzurazDidMediaOpenNotification", out)
        process.send_signal(signal.SIGINT)
        process.wait(timeout=PATIENCE)
        reader.join(timeout=PATIENCE)
        rest = b"".join(log).decode(errors="replace")
        self.assertEqual(process.returncode, 0, rest)
        self.assert_none_alive(pids, rest)

    def test_the_music_entry_opens_the_cloud_main_menu_over_the_stand_ins_library(self):
        # Music is the third entry of the first row, after Movies (the focused one) and TV Shows;
        # its cloud category asks for the store account (the walk of tests/music/music-menu.events
        # up to there; the library run-box laid down has matching on, so no turn-on panel), then
        # opens on the main menu of that library, its tones served by the store stand-in.
        rows = ["Shuffle Songs", "Search", "Merrow Mixes", "Playlists", "Music Videos", "Artists", "Albums", "Compilations", "Songs",
                "Genres", "Composers"]
        with open(os.path.join(SOURCE, "tests", "music", "music-menu.events")) as f:
            walk = f.read()
        status, out, dump, _ = self.events_run(walk[:walk.index("30 Down\n")] + "30 wait\n")
        self.assertEqual(status, 0, out)
        self.assertIn("MusicMainController", dump, out)
        self.assertRegex(out, r"music library: 12 tracks, 4 playlists and 1 mixes from .*/standins/store/music-library\.json")
        listed = re.findall(r'GXMenuItem \([^)]*\) text="([^"]*)"', dump)
        self.assertEqual(listed, rows, dump)
        self.assertIn('text="Music in the Cloud"', dump)
        with open(os.path.join(self.folder("store"), "music-library.json")) as f:
            library = json.load(f)
        track = library["tracks"][0]
        self.assertRegex(track["url"], r"^https://127\.0\.0\.1:\d+/media/music/t1\.m4a$")
        self.assertGreater(os.path.getsize(os.path.join(self.folder("store"), "www", "media", "music", "t1.m4a")), 0)

    def test_the_music_menu_events_end_on_the_artists_list_with_one_unknown_artist_last(self):
        # The walk that tests/music/music-menu.events plays by hand: Music, down to Artists, open
        # it. The library's artists of songs and music videos (the audiobook's reader is not one),
        # its three songs without an artist under one name, last.
        with open(os.path.join(SOURCE, "tests", "music", "music-menu.events")) as f:
            events = f.read()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertIn("MusicArtistsController", dump, out)
        listed = re.findall(r'GXMenuItem \([^)]*\) text="([^"]*)"', dump)
        self.assertEqual(listed, ["All Albums", "Search", "Ada Lane", "Bram Oake", "Cora Vell", "The Tone Makers",
                                  "Unknown Artist"], dump)

    def test_the_music_topshelf_events_show_the_cloud_albums_and_the_stand_ins_top_music(self):
        # tests/music/music-topshelf.events: Music focused on the main menu; once the store
        # stand-in's top songs have come, its shelf shows two albums of the cloud library and those
        # songs with their covers (before, it shows the panel of a library without them).
        with open(os.path.join(SOURCE, "tests", "music", "music-topshelf.events")) as f:
            events = f.read()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        shelf = dump[dump.index("GXTopShelfView"):dump.index("KRXMainMenuButtonGrid")]
        posters = re.findall(r'GXPosterControl \([^)]*\) text="([^"]*)"', shelf)
        self.assertEqual(len(posters), 5, shelf)
        self.assertEqual(posters[2:], ["Harbour Lights", "Paper Kites", "Slow Orbit"], shelf)
        self.assertIn('text="Top Songs"', shelf)
        self.assertIn('text="Music in the Cloud"', shelf)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"),
                                                                           "requests.log")).splitlines()]
        self.assertIn("/music/presents.plist", requests)
        self.assertIn("/music/presents/7001.png", requests)

    def test_the_templates_events_open_the_demo_markup_application_and_its_list_template(self):
        # The walk that tests/channels/markupapps/templates.events plays by hand: into the grid,
        # past the edit hint, to "Demo Templates", whose main template shows once its first
        # background came; along its menu bar to "List", which shows the list template with its
        # rows and the related grid of its first row under its header.
        with open(os.path.join(SOURCE, "tests", "channels", "markupapps", "templates.events")) as f:
            events = f.read()
        # The hint shows only on a root's first run.
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertIn("KRXAppController", dump.split("Screen:")[0], out)
        screen = dump[dump.index("KRXListTemplateView"):]
        rows = re.findall(r'GXMenuItem \([^)]*\) text="([^"]*)"', screen)
        self.assertEqual(rows, ["Grid of tiles", "One picture", "A shelf"], dump)
        self.assertIn('text="Related tiles"', screen)
        self.assertEqual(len(re.findall(r'GXPosterControl \([^)]*\) text="R \d"', screen)), 6, dump)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"),
                                                                           "requests.log")).splitlines()]
        self.assertIn("/channels/demo-templates/app.js", requests)
        self.assertIn("/channels/demo-templates/background1.png", requests)

    def test_the_showcase_events_open_the_demo_showcase_in_coverflow_then_one_up(self):
        # tests/channels/markupapps/showcase.events: into "Demo Templates", along its menu bar to
        # "Showcase", whose coverflow shows once its background came; Select on the first picture
        # moves to the one-up view with its hint. The same walk without the last Select stays on
        # the coverflow with the first picture's title.
        with open(os.path.join(SOURCE, "tests", "channels", "markupapps", "showcase.events")) as f:
            events = f.read()
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertIn("KRXShowcaseTemplateOneupView", dump, out)
        self.assertIn("OneupDescriptiveText", dump, out)
        stopped = events.replace("12 Select\n", "")
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(stopped)
        self.assertEqual(status, 0, out)
        self.assertIn("KRXShowcaseTemplateCoverflowView", dump, out)
        self.assertIn('text="Picture 1"', dump)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"),
                                                                           "requests.log")).splitlines()]
        self.assertIn("/channels/demo-templates/showcasebg.png", requests)

    def test_the_wait_events_show_the_demo_loading_template_and_its_tone_plays(self):
        # tests/channels/markupapps/wait.events: into "Demo Templates", along its menu bar to
        # "Wait", whose loading template shows its spinner and title once 2 s have passed; the
        # main template's tone was fetched for its background audio. Ending at the slideshow
        # instead (one item earlier), the photo player shows the pictures full screen once it has
        # fetched the first of them: the walk waits for its pictures to take the player's screen,
        # which the manual clock alone does not give them time for.
        with open(os.path.join(SOURCE, "tests", "channels", "markupapps", "wait.events")) as f:
            events = f.read()
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        screen = dump[dump.index("KRXActivityIndicatorView"):]
        self.assertIn("GXWaitPromptControl", screen, dump)
        self.assertIn('text="Loading…"', screen, dump)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"),
                                                                           "requests.log")).splitlines()]
        self.assertIn("/channels/demo-templates/tone.m4a", requests)
        slideshow = events.replace("10.5 Right\n", "").replace("12 until KRXAppDocumentDidAppearNotification\n",
                                                                "12 until kGXMediaPlayerVisualControlChanged\n")
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(slideshow)
        self.assertEqual(status, 0, out)
        self.assertIn("GXOstrelSlideshowControl", dump, dump)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"),
                                                                           "requests.log")).splitlines()]
        self.assertIn("/channels/demo-templates/showcasefull0.png", requests)
        self.assertNotIn("/movies/preview_1280.m4v", requests)

    def test_the_media_events_play_the_demo_video_and_its_end_brings_back_the_main_template(self):
        # tests/channels/markupapps/media.events: into "Demo Templates", along its menu bar to
        # "Video", whose playlist plays the store's preview movie (the walk gets past its until
        # line only while the clip plays); Menu stops it and the player's document leaves the
        # stack, so the walk ends on the main template with its menu bar.
        with open(os.path.join(SOURCE, "tests", "channels", "markupapps", "media.events")) as f:
            events = f.read()
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        controllers = dump.split("Screen:")[0]
        self.assertIn("KRXMainTemplateView", dump, dump)
        self.assertNotIn("GXMediaPlayerController", controllers, dump)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"),
                                                                           "requests.log")).splitlines()]
        self.assertIn("/movies/preview_1280.m4v", requests)

    def test_the_youtube_channel_lists_a_feeds_videos_from_the_video_stand_in(self):
        # tests/youtube/feed.events: a new root's main menu, the YouTube channel's root and its
        # most-viewed feed, whose videos come from the video stand-in.
        with open(os.path.join(SOURCE, "tests", "youtube", "feed.events")) as f:
            events = f.read()
        # The hint shows only on a root's first run.
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertRegex(out, r"videos: service https://127\.0\.0\.1:\d+")
        self.assertIn("WQUYTSortableVideosSubMenuController", dump.split("Screen:")[0], out)
        for number in range(1, 6):
            self.assertIn('"Most Viewed video %d"' % number, dump)
        requests = [json.loads(line)["path"] for line in read(os.path.join(self.folder("videoservice"),
                                                                           "requests.log")).splitlines()]
        self.assertTrue(any(p.startswith("/v1/feeds/most-viewed?") for p in requests), requests)


    def test_the_photo_sharing_stand_in_answers_with_the_roots_key_under_the_roots_ca(self):
        # A run names the stand-in as the channel's service, whose key the program takes, and leaves that key in the root, private
        # to the box's user; started again over the folder the run laid out, the stand-in answers
        # a search with that key, refuses any other, and serves images to its farm hosts only.
        status, out, _, _ = self.events_run(STORE_FRONT + "1 wait\n")
        self.assertEqual(status, 0, out)
        # The preferences are taken back at the end; the program said what it read.
        self.assertRegex(out, r"photo sharing: service https://127\.0\.0\.1:\d+")
        self.assertNotIn("photo sharing: no application key", out)
        self.assertNotIn("not an image domain", out)
        key_file = os.path.join(self.root, "etc", "vimmera", "photoshare-api-key")
        self.assertEqual(os.stat(key_file).st_mode & 0o777, 0o600)
        key = read(key_file).strip()
        self.assertRegex(key, r"^[0-9a-f]{32}$")
        self.assertNotIn(key, out, "the key is in no log line")

        folder = self.folder("photoshare")
        if os.path.exists(os.path.join(folder, "port")):
            os.remove(os.path.join(folder, "port"))
        process = subprocess.Popen([sys.executable, os.path.join(SOURCE, "standins", "photoshare", "photoshare.py"),
                                    "--dir", folder, "--port", "0"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (process.kill(), process.wait()))
        port = int(wait_for(lambda: read(os.path.join(folder, "port")).split(), "the stand-in's port", process)[0])
        context = ssl.create_default_context(cafile=os.path.join(self.root, "etc", "trust", "anchors.pem"))

        def get(path, host="127.0.0.1"):
            connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=30, context=context)
            try:
                connection.putrequest("GET", path, skip_host=True)
                connection.putheader("Host", host)
                connection.endheaders()
                response = connection.getresponse()
                return response.status, response.read().decode(errors="replace")
            finally:
                connection.close()

        for case, query, expected in (
                ("a search with the key", "method=flickr.photos.search&text=harbour&api_key=" + key, 'total="3"'),
                ("another key", "method=flickr.photos.search&text=harbour&api_key=" + "0" * 32, 'code="100"'),
                ("an unknown user", "method=flickr.people.findByUsername&username=nobody&api_key=" + key,
                 'msg="User not found"'),
                ("an untitled set", "method=flickr.photosets.getList&user_id=10001%40N00&api_key=" + key, "<title></title>")):
            with self.subTest(case):
                code, body = get("/services/rest/?" + query)
                self.assertEqual(code, 200)
                self.assertIn(expected, body)
        self.assertEqual(get("/4321/5001_a1b2c3_s.jpg", "farm1.photoshare.localhost:%d" % port)[0], 200)
        self.assertEqual(get("/4321/5001_a1b2c3_s.jpg")[0], 404, "images only on the farm hosts")

    def test_the_photo_sharing_events_search_the_stand_in_and_browse_the_photos_found(self):
        # The walk tests/photos/photoshare.events plays by hand: a new root's set-up, then the main
        # menu's Flickr entry opens the channel's root, whose Search finds the stand-in's three
        # harbour photos.
        with open(os.path.join(SOURCE, "tests", "photos", "photoshare.events")) as f:
            events = f.read()
        self.use_fresh_root()
        self.quiet_store_messages()
        status, out, dump, _ = self.events_run(events, set_up=False)
        self.assertEqual(status, 0, out)
        stack = dump.split("Screen:")[0]
        self.assertIn("GXPhotoBrowserController", stack, dump)
        self.assertIn("KRXFlickrMainMenuController", stack)
        self.assertIn('text="harbour', dump)
        self.assertIn('"Save Search"', dump)
        calls = [json.loads(line) for line in read(os.path.join(self.folder("photoshare"), "requests.log")).splitlines()]
        searches = [c["query"] for c in calls if c["query"].get("method") == "flickr.photos.search"]
        self.assertEqual([q.get("text") for q in searches], ["harbour"], calls)

    def test_the_add_site_events_store_the_demo_site_once_its_bag_is_trusted(self):
        # tests/channels/add-site.events with --add-site, the add-site channel opened by its
        # launch URL: "Add New Site", the demo site's URL (filled in by run-box) and its name, then
        # the manager lists the site, which is stored for this user alone.
        with open(os.path.join(SOURCE, "tests", "channels", "add-site.events")) as f:
            events = f.read()
        self.use_fresh_root()
        launch = "vimmera://launch?Class=KRXApplianceGlue+Method=internet+id=internet-add-site"
        status, out, dump, _ = self.events_run(events, options=("--add-site", "--launch-url", launch))
        self.assertEqual(status, 0, out)
        self.assertIn("VQInternetAddSiteController", dump.split("Screen:")[0].split("\n")[1], dump)
        self.assertIn('text="Demo Site"', dump)
        self.assertNotIn("Verification Failure", dump)
        stored = os.path.join(self.root, "var", "mobile", "Library", "Application Support", "Dorvane",
                              "ExtraInternetCategories.plist")
        with open(stored, "rb") as f:
            sites = plistlib.load(f)
        self.assertEqual([site["Name"] for site in sites], ["Demo Site"])
        self.assertTrue(sites[0]["URL"].endswith("/sites/demo-site"))
        self.assertEqual(os.stat(stored).st_mode & 0o777, 0o600)
        self.assertEqual(out.count("starting, root"), 1, "no restart")
        # A later run serves the site from the store stand-in's new port: the stored site follows
        # it, or the main menu could never list the site again.
        status, out, _, _ = self.events_run("0 wait\n", options=("--add-site",))
        self.assertEqual(status, 0, out)
        served = re.search(r"add-site: the site demo-site serves its bag at (\S+)", out)
        self.assertIsNotNone(served, out)
        with open(stored, "rb") as f:
            self.assertEqual([(site["Name"], site["URL"]) for site in plistlib.load(f)], [("Demo Site", served.group(1))])
        self.assertEqual(os.stat(stored).st_mode & 0o777, 0o600)

    def test_the_trailers_events_list_the_stores_movies_and_play_the_first_ones_trailer(self):
        # The walk tests/store/trailers.events plays by hand: Movies' top shelf has the store's
        # top movies, Movies opens on Top Movies listing that page's titles, its Trailers category
        # lists the movies of the store's trailer feed and Select plays the first one's trailer
        # from the store.
        with open(os.path.join(SOURCE, "tests", "store", "trailers.events")) as f:
            events = f.read()
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertIn("Focused: GXMediaPlayerController", dump, out)
        self.assertIn("KRXApplianceController", dump.split("Screen:")[0], out)
        paths = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"), "requests.log")).splitlines()]
        for path in ("/video/pages/movies-top.plist", "/video/trailers.xml", "/video/m1/preview.m4v"):
            self.assertIn(path, paths)
        self.assertFalse(any(p.startswith("/video/m2/preview") for p in paths), "only the chosen trailer plays")
        self.assertNotIn("Failed to allow loading of appliance", out)
        clip = os.path.join(self.folder("store"), "www", "video", "m1", "preview.m4v")
        self.assertGreater(os.path.getsize(clip), 0)

    def test_the_gallery_screens_draw_every_picture_at_a_size(self):
        # scripts/make-gallery walks the main screens (the main menu, a category list, Settings, a
        # list, the keyboard, an alert, the playback screen) and fails a screen where a control
        # that draws a picture is not hidden and has no width or height, as a control whose end
        # caps were missing measured nothing.
        out = tempfile.mkdtemp(prefix="vimmera-gallery-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", out]))
        environment = dict(os.environ, BUILD=BUILD, GALLERY_OUT=out, GALLERY_LINES="720")
        run = subprocess.run([os.path.join(SOURCE, "scripts", "make-gallery")], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=environment, timeout=PATIENCE * 4)
        text = run.stdout.decode(errors="replace")
        self.assertEqual(run.returncode, 0, text)
        for screen in ("main-menu", "alert", "playback"):
            with open(os.path.join(out, screen + "-720.txt")) as f:
                self.assertIn("[picture]", f.read(), screen)

    def test_the_duzuraz_events_sign_in_play_a_title_and_menu_closes_it(self):
        # The walk tests/Duzuraz/duzuraz.events plays by hand (into the channel, Select on its
        # first title), then Menu: the channel starts the client, its page shows both titles, the
        # title's sign-in page signs in with the account run-box stored, the title opens and plays
        # from the CDN, its positions reach the control stand-in, and Menu closes it. Each step
        # waits for the notification it needs, so the run ends once the player has closed.
        with open(os.path.join(SOURCE, "tests", "Duzuraz", "duzuraz.events")) as f:
            walk = f.read()
        last = max(float(line.split()[0]) for line in walk.splitlines() if line.strip() and not line.startswith("#"))
        # The play's end reaches the control stand-in in the client's last log batch, which its
        # stop at the program's end hands to its worker and waits for.
        events = walk + "%g Menu\n%g until DuzurazDidMediaCloseNotification\n" % (last + 1, last + 2)
        # The edit hint the walk passes shows only on a root's first run.
        self.use_fresh_root()
        status, out, dump, _ = self.events_run(events)
        self.assertEqual(status, 0, out)
        self.assertIn("run-box: duzuraz: the control stand-in's first account is stored in the root", out)
        stack = dump.split("Screen:")[0]
        self.assertIn("KRXCarrowController", stack, out)
        self.assertIn("KRXFeedScrollerController", stack, "Menu took the player away, back to the page\n" + out)
        for name in ("DuzurazDidStartNotification", "DuzurazDidLoginRequiredNotification", "DuzurazDidLoginNotification",
                     "DuzurazDidMediaOpenNotification", "DuzurazDidMediaCloseNotification"):
            self.assertIn("system: " + name, out)
        self.assertLess(out.index("DuzurazDidLoginNotification"), out.index("DuzurazDidMediaOpenNotification"), out)
        for refusal in ("DuzurazDidFailLoginNotification", "DuzurazDidFailMediaOpenNotification", "DZX: No asset URL",
                        "Unable to read account", "pure virtual"):
            self.assertNotIn(refusal, out)
        self.assertEqual(len(re.findall(r"GXPosterControl \(", dump)), 2, dump)
        self.assertIn('text="Night Ferry"', dump)
        pages = [json.loads(line)["path"] for line in read(os.path.join(self.folder("store"), "requests.log")).splitlines()]
        self.assertLess(pages.index("/channels/duzuraz/sign-in-1.xml"), pages.index("/channels/duzuraz/title-1.xml"))
        # Neither the stored account's password nor its name is in the run's log.
        with open(os.path.join(SOURCE, "standins", "content", "duzuraz", "accounts.json")) as f:
            account = json.load(f)["accounts"][0]
        self.assertNotIn(account["password"], out)
        self.assertNotIn(account["email"], out)
        posts = [json.loads(line) for line in read(os.path.join(self.folder("control"), "requests.log")).splitlines()]
        ends = [play for post in posts for play in post.get("plays", []) if play["type"] == "endplay"]
        self.assertEqual(len(ends), 1, posts)
        self.assertGreaterEqual(int(ends[0]["moff"]), 5, "the title played at least five seconds")
        self.assertEqual(ends[0]["endreason"], "stopped")
        # The authorization turned the heartbeats on at two seconds: the play sent some, sealed
        # with the account's keys, timed ones among them.
        beats = [post["heartbeat"] for post in posts if post["path"].endswith("/heartbeat")]
        self.assertIn("interval", beats, posts)

if __name__ == "__main__":
    SOURCE, BUILD = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
