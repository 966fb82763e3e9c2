#!/usr/bin/env python3
"""The events files of tests/, each played by scripts/run-box on a root of its own, and where each
ends: the top screen of the run's dump, texts on it, and what the walk left in the root.

    walks_test.py SOURCE BUILD [CASE]

A walk waits with until lines for what it needs; one that writes dumps on its way (`dump NAME`)
writes them into its root, the folder the program runs in here.
"""

import json
import os
import plistlib
import re
import subprocess
import sys
import unittest

import run_box_test as box
from run_box_test import PATIENCE, read, wait_for

PREFERENCES = os.path.join("var", "mobile", "Library", "Preferences")


class WalkTest(box.RunBoxTest):
    def walk(self, events, environment=None, lay=None, messages=False):
        """Plays tests/`events` once on a fresh root marked set up (and given what `lay` writes
        into it), in the root's folder, and returns the run's log and its last dump. The store
        stand-in's message pops up over the main menu only where the walk asks for `messages`."""
        self.use_fresh_root()
        self.mark_set_up()
        if messages:
            os.remove(os.path.join(self.folder("store"), "script.json"))
        if lay:
            lay()
        return self.play(events, environment)

    def play(self, events, environment=None):
        """Plays tests/`events` on the root as it is, and returns the run's log and its last dump."""
        dump = os.path.join(self.root, "screen.txt")
        process = subprocess.Popen(
            [os.path.join(box.SOURCE, "scripts", "run-box"), "--root", self.root, "--headless", "--events",
             os.path.join(box.SOURCE, "tests", events), "--dump", dump],
            cwd=self.root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            env=dict(os.environ, BUILD=box.BUILD, **(environment or {})))
        pids = wait_for(lambda: len(self.written_pids()) == len(box.SERVICES) and self.written_pids(),
                        "every stand-in's pid", process)
        out, _ = process.communicate(timeout=PATIENCE * 2)
        out = out.decode(errors="replace")
        self.assertEqual(process.returncode, 0, out)
        self.assert_none_alive(pids, out)
        return out, read(dump)

    def written(self, name):
        """A dump the walk wrote on its way; each is whole once the walk has ended."""
        text = read(os.path.join(self.root, name))
        self.assertTrue(text, name + " was not written")
        return text

    def preferences(self, domain):
        with open(os.path.join(self.root, PREFERENCES, domain + ".plist"), "rb") as f:
            return plistlib.load(f)

    def lay_preferences(self, domain, values):
        path = os.path.join(self.root, PREFERENCES, domain + ".plist")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(box.plist_xml(values))

    def requests(self, service):
        return [json.loads(line)["path"] for line in read(os.path.join(self.folder(service), "requests.log")).splitlines()]

    def assertShows(self, dump, screen, texts=(), name=""):
        """`screen` is the top of the dump's controller stack and each text is on the screen."""
        stack = dump.split("Screen:")[0]
        top = re.search(r"Controller stack \(top first\):\n\s+(\S+)", stack)
        self.assertIsNotNone(top, name + "\n" + dump)
        self.assertEqual(top.group(1), screen, name + "\n" + stack)
        for text in texts:
            self.assertIn('text="%s"' % text, dump, name)

    def test_the_settings_walk_shows_each_screen_and_keeps_what_it_changed(self):
        # tests/settings/settings.events: General's screens one after another, then the root
        # list's, each written as it shows.
        out, dump = self.walk("settings/settings.events")
        for name, screen, texts in (
                ("about.txt", "SettingsAboutViewController", ("About", "Software Version", "Ethernet IP")),
                ("network.txt", "SettingsNetworkViewController", ("Configure Ethernet", "Subnet Mask", "Router")),
                ("parental.txt", "SettingsParentalControlsViewController", ("Turn On Restrictions", "Ratings For")),
                ("swupdate.txt", "SettingsSWUController", ("Your software is up to date.",)),
                ("profiles.txt", "SettingsProfileViewController", ("Add Profile",)),
                ("profiles-ask.txt", "SettingsProfileViewController", ("Add a configuration profile?",)),
                ("profiles-address.txt", "SettingsProfileInstallationController",
                 ("https://downloads.zelto.com/profiles/",)),
                ("reset.txt", "SettingsResetController", ("Reset All Settings", "Restore")),
                ("mainmenu.txt", "SettingsMainMenuViewController", ("Demo Channel 1", "Demo Store")),
                ("screensaver.txt", "SettingsScreenSaverController", ("Start After",)),
                ("store.txt", "SettingsStoreOptionsViewController", ("Sign In", "Location"))):
            with self.subTest(name):
                self.assertShows(self.written(name), screen, texts, name)
        self.assertShows(dump, "SettingsAudioVideoController", ("Dolby Digital",))
        dorvane = self.preferences("com.zelto.dorvane")
        self.assertEqual(dorvane.get("ScreenSaverTimeout"), -1, "Start After went round to never")
        self.assertEqual(dorvane.get("AudioFormat"), 0, "Dolby Digital went from Auto through On to Off")

    def test_the_accessibility_walk_makes_the_chosen_subtitle_style_active(self):
        # tests/settings/accessibility.events, on a root whose caption preferences hold a style
        # besides the built-in one.
        domain = "com.zelto.mediaaccessibility"
        out, dump = self.walk("settings/accessibility.events", lay=lambda: self.lay_preferences(
            domain, {"CaptionProfiles": {"large": {"Name": "Large Type", "Order": 1}}}))
        styles = self.written("styles.txt")
        self.assertShows(styles, "SettingsAccessibilityCaptioningStylesController", ("default", "Large Type"))
        self.assertIn('text="Large Type" [focused]', styles)
        self.assertShows(dump, "SettingsAccessibilityController", ("Closed Captions and SDH", "Style"))
        self.assertEqual(self.preferences(domain).get("ActiveCaptionProfile"), "large", out[-3000:])

    def test_the_learn_remote_walk_lists_the_learned_remote_and_the_black_screen_keys_start_recovery(self):
        # tests/settings/learnremote.events with the fake infrared receiver.
        out, dump = self.walk("settings/learnremote.events", {"VIMMERA_HID": "fake"})
        remotes = self.written("remotes.txt")
        self.assertShows(remotes, "SettingsRemoteControlController", ("My Remote", "Learn Remote"))
        self.assertIn("KRXBSRController", dump.split("Screen:")[1], dump)
        self.assertIs(self.preferences("com.zelto.dorvane").get("BSRHasRunFirstTime"), True)

    def test_the_demo_store_walk_signs_in_and_buys_product_a(self):
        # tests/channels/demo-store.events.
        out, dump = self.walk("channels/demo-store.events")
        self.assertShows(self.written("account.txt"), "KRXListPreviewController", ("Signed in to the store as 1001",))
        self.assertShows(dump, "KRXListPreviewController", ("Purchase state 1",))
        paths = self.requests("store")
        self.assertEqual(paths.count("/inapp/buy"), 1, paths)
        self.assertLess(paths.index("/inapp/products"), paths.index("/inapp/buy"))

    def test_the_store_sign_in_of_one_run_is_still_there_at_the_next(self):
        # tests/channels/demo-store.events signs in to the store; a second run on the same root
        # plays tests/store/store-account.events, whose store accounts screen has the account
        # still signed in.
        self.walk("channels/demo-store.events")
        self.assertShows(self.written("account.txt"), "KRXListPreviewController", ("Signed in to the store as 1001",))
        kept = os.path.join(self.root, "var", "mobile", "Library", "Store", "accounts.plist")
        with open(kept, "rb") as f:
            accounts = plistlib.load(f)
        self.assertEqual(accounts.get("activeAccount"), "alice", accounts)
        self.assertEqual(os.stat(kept).st_mode & 0o777, 0o600)
        self.assertNotIn(b"secret", read(kept).encode())
        out, dump = self.play("store/store-account.events")
        self.assertEqual(out.count("starting, root"), 1, "one start of the program in the second run")
        store = self.written("store.txt")
        self.assertShows(store, "SettingsStoreOptionsViewController", ("Manage Accounts",))
        self.assertNotIn('text="Sign In"', store)
        self.assertShows(self.written("store-accounts.txt"), "SettingsStoreAccountManagementController",
                         ("Sign Out", "alice"))

    def test_the_demo_pages_walk_searches_rates_opens_the_slideshow_settings_and_fast_forwards(self):
        # tests/channels/demo-pages.events: three of the Screens shelf's script screens, then
        # the Titles shelf's streamed clip fast-forwarded through its trick-play pictures.
        out, dump = self.walk("channels/demo-pages.events")
        search = self.written("search.txt")
        self.assertShows(search, "KRXFeedSearchViewController", ("Films", "Shows", "Night Ferry", "Tidewater"))
        rating = self.written("rating.txt")
        rate = rating[rating.index("KRXRateControl ("):]
        self.assertIn('text="Rate Demo Pages"', rate)
        self.assertEqual(len(re.findall(r"^\s+Star \(", rate, re.M)), 5, rate)
        self.assertShows(self.written("slideshow.txt"), "GXSlideshowSettingsController", ("Play Slideshow",))
        self.assertIn("Focused: GXMediaPlayerController", dump, out[-3000:])
        self.assertIn("HNSkipAssetVisualControl (", dump, "the trick-play player's pictures are up")
        frames = [p for p in self.requests("store") if "/trickplay/" in p]
        self.assertTrue(frames and all(re.search(r"/trickplay/\d{5}\.jpg$", p) for p in frames), frames)

    def test_the_messages_walk_shows_the_stores_announcement_once_then_sleep_puts_up_the_shroud(self):
        # tests/system/messages.events, with the store stand-in's one message.
        out, dump = self.walk("system/messages.events", messages=True)
        message = self.written("message.txt")
        popup = message[message.index("GXMessagePopupContentControl ("):]
        self.assertIn('text="Welcome to Vimmera"', popup)
        self.assertIn("Focused: VQPowerManagementControl", dump, dump)
        self.assertIn("SETTINGSApplianceController", dump.split("Screen:")[0])
        seen = subprocess.run(["sqlite3", os.path.join(self.root, "var", "mobile", "Library", "Application Support",
                                                       "Dorvane", "messages.db"), "SELECT COUNT(*) FROM KRXMessageEntity"],
                              capture_output=True, text=True)
        self.assertEqual(seen.stdout.strip(), "1", seen.stderr)


# The runs of run_box_test.py are its own cases, not these.
for _name in dir(box.RunBoxTest):
    if _name.startswith("test_"):
        setattr(WalkTest, _name, None)

if __name__ == "__main__":
    box.SOURCE, box.BUILD = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
