"""The crawler's reading of a screen and what it calls broken there, on small dumps as the
program's "dump" line writes them."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import findings  # noqa: E402


def dump(tree, log="", focus="GXMenuItem (0, 0, 10 x 10) text=\"A\"", stack=("SettingsThingController",)):
    return ("Focus: %s\nLog:\n%sController stack (top first):\n%s\nFocused: x\nScreen:\n%s" %
            (focus, log, "\n".join("  " + s for s in stack), tree))


LIST = """GXKeyCommandControl (0, 0, 1280 x 720) [focused]
  GXControl "WindowPlane" (0, 0, 1280 x 720) [focused]
    GXControllerStack "stack" (0, 0, 1280 x 720) [focused]
      %s (0, 0, 1280 x 720) [focused]
        GXListView (0, 0, 535 x 423) [focused]
%s"""
ROW = '          GXMenuItem (0, 371, 535 x 52) text="General" [focused]\n'


def screen(rows=ROW, top="SettingsThingController", extra="", **kwargs):
    return findings.Screen(dump(LIST % (top, rows) + extra, stack=(top,), **kwargs))


class ScreenFindings(unittest.TestCase):
    def test_each_rule_on_a_screen_it_should_and_should_not_fire(self):
        served = lambda url: url.startswith("https://127.0.0.1")  # noqa: E731
        cases = [
            ("a list with a row", screen(), []),
            ("an empty list", screen(rows=""), ["GXListView at (0, 0) is empty"]),
            ("nothing has the focus", findings.Screen(dump((LIST % ("SettingsThingController", ROW)).replace(
                " [focused]\n        GXListView (0, 0, 535 x 423) [focused]", "\n        GXListView (0, 0, 535 x 423)").replace(
                ' text="General" [focused]', ' text="General"'), focus="none")),
             ["nothing on the screen has the focus"]),
            ("an empty list on a player", screen(rows="", top="GXMediaPlayerController"), []),
            ("a hidden empty list beside a row", screen(extra="        GXGridView (0, 0, 535 x 423) [hidden]\n"), []),
            ("a picture of no height", screen(extra='        GXImageControl (5, 5, 100 x 0) [picture]\n'),
             ["GXImageControl draws a picture of 100 x 0"]),
            ("a picture of no size under a hidden parent", screen(
                extra='        GXControl (0, 0, 9 x 9) [hidden]\n          GXImageControl (5, 5, 0 x 0) [picture]\n'), []),
            ("the fallback for a served image", screen(
                extra='        GXAsyncImageControl (5, 5, 90 x 90) [missing-artwork "https://127.0.0.1:9/a.png"]\n'),
             ["GXAsyncImageControl shows the missing-artwork picture for https://127.0.0.1:9/a.png"]),
            ("the fallback for an image no stand-in serves", screen(
                extra='        GXAsyncImageControl (5, 5, 90 x 90) [missing-artwork "https://example.test/a.png"]\n'), []),
        ]
        for name, shown, expected in cases:
            with self.subTest(name):
                self.assertEqual(findings.screen_findings(shown, served=served), expected)

    def test_log_lines_that_tell_of_a_failure_at_level_3_or_lower(self):
        shown = screen(log="  3 system Image loader has failed to load 20 images\n"
                           "  4 system could not fail here: level 4\n"
                           "  1 GXLog Unable to open\n    a second line\n"
                           "  2 system pure virtual method called\n"
                           "  3 system started\n")
        self.assertEqual(findings.log_findings(shown.log), [
            "logged at level 3: system Image loader has failed to load 20 images",
            "logged at level 1: GXLog Unable to open",
            "logged at level 2: system pure virtual method called"])

    def test_what_says_a_screen_still_waits(self):
        cases = [
            ('          GXTextControl (0, 0, 9 x 9) text="Connecting to the store…"\n', ['"Connecting to the store…"']),
            ('          GXTextControl (0, 0, 9 x 9) text="Stop Loading"\n', []),
            ('          GXTextControl (0, 0, 9 x 9) text="This service is not available."\n',
             ['"This service is not available."']),
            ('          GXWaitSpinnerControl (0, 0, 86 x 86)\n', ["GXWaitSpinnerControl"]),
            ('          GXWaitSpinnerControl (0, 0, 86 x 86) [hidden]\n', []),
            ('          GXWaitSpinnerControl (0, 0, 86 x 86) [clear]\n', []),
        ]
        for line, expected in cases:
            with self.subTest(line.strip()):
                self.assertEqual(findings.waiting(screen(rows=ROW + line)), expected)

    def test_screens_apart_and_the_same_screen_with_its_focus_moved(self):
        first = screen()
        moved = findings.Screen(dump(LIST % ("SettingsThingController", ROW.replace("371", "300"))))
        other = screen(top="SettingsOtherController")
        self.assertEqual(first.key(), moved.key())
        self.assertEqual(first.focus_id(), moved.focus_id())  # a scrolled row is the same row
        self.assertNotEqual(first.key(), other.key())
        # A message over the same screen, beside its controller stack, is a place of its own.
        popup = findings.Screen(dump((LIST % ("SettingsThingController", ROW.replace(" [focused]", ""))).replace(
            "GXControllerStack \"stack\" (0, 0, 1280 x 720) [focused]", "GXControllerStack \"stack\" (0, 0, 1280 x 720)")
            .replace("SettingsThingController (0, 0, 1280 x 720) [focused]", "SettingsThingController (0, 0, 1280 x 720)")
            .replace("GXListView (0, 0, 535 x 423) [focused]", "GXListView (0, 0, 535 x 423)") +
            "    GXPopupDialogControl (0, 0, 600 x 300) [focused]\n      GXMessageButton (0, 0, 264 x 48) text=\"OK\" [focused]\n"))
        self.assertEqual(popup.controllers, first.controllers)
        self.assertNotEqual(popup.place(), first.place())
        self.assertEqual(popup.focus_label(), "OK")
        self.assertEqual(first.top(), "SettingsThingController")
        self.assertEqual(first.focus_label(), "General")

    def test_a_dialog_its_answer_closed_is_not_looked_for_again(self):
        under = screen()
        popup = findings.Screen(dump((LIST % ("SettingsThingController", ROW.replace(" [focused]", ""))).replace(
            "GXControllerStack \"stack\" (0, 0, 1280 x 720) [focused]", "GXControllerStack \"stack\" (0, 0, 1280 x 720)")
            .replace("SettingsThingController (0, 0, 1280 x 720) [focused]", "SettingsThingController (0, 0, 1280 x 720)")
            .replace("GXListView (0, 0, 535 x 423) [focused]", "GXListView (0, 0, 535 x 423)") +
            "    GXPopupDialogControl (0, 0, 600 x 300) [focused]\n      GXMessageButton (0, 0, 264 x 48) text=\"OK\" [focused]\n"))
        stacked = findings.Screen(dump(LIST % ("GXOptionDialog", ROW), stack=("GXOptionDialog", "SettingsThingController")))
        pushed = findings.Screen(dump(LIST % ("SettingsOtherController", ROW),
                                      stack=("SettingsOtherController", "SettingsThingController")))
        elsewhere = screen(top="SettingsElsewhereController")
        cases = [
            ("a message over the screen Menu lands on", popup, under, True),
            ("a message over another screen", popup, elsewhere, False),
            ("a dialog on the stack, the screen under it", stacked, under, True),
            ("a dialog on the stack, an unrelated screen", stacked, elsewhere, False),
            ("a plain screen that Menu skips", pushed, under, False),
        ]
        for name, before, after, expected in cases:
            with self.subTest(name):
                self.assertEqual(findings.answered_dialog(before, after), expected)

    def test_a_screen_that_took_the_place_of_the_one_before(self):
        def nested(*inner, stack=("KRXApplianceController", "KRXMainMenuController")):
            tree = ('GXKeyCommandControl (0, 0, 1280 x 720) [focused]\n'
                    '  GXControl "WindowPlane" (0, 0, 1280 x 720) [focused]\n'
                    '    GXControllerStack "stack" (0, 0, 1280 x 720) [focused]\n')
            for depth, cls in enumerate((stack[0],) + inner):
                tree += "  " * (depth + 3) + "%s (0, 0, 1280 x 720) [focused]\n" % cls
            tree += "  " * (len(inner) + 4) + 'GXMenuItem (0, 0, 9 x 9) text="Row" [focused]\n'
            return findings.Screen(dump(tree, stack=stack))
        advert = nested("KRXNavigationBarController", "MusicCloudAdController")
        cases = [
            ("the advert swapped for the music menu", nested("KRXNavigationBarController", "MusicMainController"), True),
            ("the same screen", nested("KRXNavigationBarController", "MusicCloudAdController"), False),
            ("a screen pushed inside it", nested("KRXNavigationBarController", "MusicCloudAdController", "XController"),
             False),
            ("another tab bar", nested("KRXRadioNavigationBarController", "MusicMainController"), False),
            ("a screen pushed on the stack", nested("KRXNavigationBarController", "MusicMainController",
                                                    stack=("KRXApplianceController", "GXMediaPlayerController",
                                                           "KRXMainMenuController")), False),
        ]
        for name, after, expected in cases:
            with self.subTest(name):
                self.assertEqual(findings.replaced(advert, after), expected)
        # The stack's own swap: a sign-in in place of the appliance it guards, not one pushed on it.
        guarded = screen(top="KRXApplianceController")
        sign_in = findings.Screen(dump(LIST % ("SignInController", ROW), stack=("SignInController",)))
        self.assertTrue(findings.replaced(
            findings.Screen(dump(LIST % ("KRXApplianceController", ROW), stack=("KRXApplianceController", "Menu"))),
            findings.Screen(dump(LIST % ("SignInController", ROW), stack=("SignInController", "Menu")))))
        self.assertFalse(findings.replaced(guarded, sign_in), "the only screen of a stack is not swapped")
        # What took its place answered and closed: the stack is back below the swapped-out screen.
        credentials = findings.Screen(dump(LIST % ("CredentialsController", ROW),
                                           stack=("CredentialsController", "SettingsComputersController", "Menu")))
        below = findings.Screen(dump(LIST % ("SettingsComputersController", ROW), stack=("SettingsComputersController", "Menu")))
        self.assertTrue(findings.went_back(credentials, below))
        self.assertFalse(findings.went_back(credentials, credentials))
        self.assertFalse(findings.replaced(
            findings.Screen(dump(LIST % ("KRXApplianceController", ROW), stack=("KRXApplianceController", "Menu"))),
            findings.Screen(dump(LIST % ("SignInController", ROW), stack=("SignInController", "KRXApplianceController",
                                                                            "Menu")))))

    def test_the_main_menus_entries_and_the_way_to_each(self):
        # The row on top, then a grid of two rows below it whose frames count upwards: the row
        # higher in the tree (y 170) is the one nearer the top row.
        top = ("Movies", "TV Shows", "Music")
        grid = (("Demo Pages", 170, 0), ("Duzuraz", 170, 1), ("Flickr", 0, 0))

        def button(x, y, name, focused):
            return ('          KRXMainMenuButton (%d, %d, 212 x 150)%s\n            GXMarqueeTextControl (0, 0, 50 x 19) '
                    'text="%s"%s\n' % (x, y, " [focused]" if focused else "", name, "" if focused else " [hidden]"))

        def menu(focused):
            tree = ('GXKeyCommandControl (0, 0, 1280 x 720) [focused]\n  GXControl "WindowPlane" (0, 0, 1280 x 720) [focused]\n'
                    '    GXControllerStack "stack" (0, 0, 1280 x 720) [focused]\n      KRXMainMenuController (0, 0, 1280 x 720) [focused]\n'
                    '        KRXMainMenuButtonGrid (0, 530, 1280 x 150) [focused]\n')
            tree += "".join(button(i * 230 + 77, 0, name, i == focused) for i, name in enumerate(top))
            tree += '        KRXMainMenuButtonGrid (0, -10, 1280 x 320)\n'
            tree += "".join(button(column * 230 + 77, y, name, len(top) + i == focused) for i, (name, y, column) in enumerate(grid))
            return findings.Screen(dump(tree, stack=("KRXMainMenuController",)))
        entries = findings.menu_entries(menu(0))
        self.assertEqual(entries, [("Movies", 0, 0), ("TV Shows", 0, 1), ("Music", 0, 2), ("Demo Pages", 1, 0),
                                   ("Duzuraz", 1, 1), ("Flickr", 2, 0)])
        # The menu keeps its focus on the entry last opened: the way to the next starts there.
        self.assertEqual([findings.menu_offset(menu(i)) for i in (0, 2, 4)], [0, 2, 4])
        self.assertIsNone(findings.menu_offset(menu(None)))
        self.assertIsNone(findings.menu_offset(screen()))
        cases = [(2, 4, "Down"), (4, 5, "Down"), (5, 4, "Up"), (3, 4, "Right"), (4, 3, "Left"), (4, 0, "Up"),
                 (None, 1, "Down")]
        for at, target, key in cases:
            with self.subTest(at=at, target=target):
                self.assertEqual(findings.menu_key(entries, at, target), key)
        # Followed step by step, the keys reach every entry from every other.
        for start in range(len(entries)):
            for target in range(len(entries)):
                row, column = entries[start][1:]
                for _ in range(10):
                    at = [e[1:] for e in entries].index((row, column))
                    if at == target:
                        break
                    key = findings.menu_key(entries, at, target)
                    row += {"Down": 1, "Up": -1}.get(key, 0)
                    column += {"Right": 1, "Left": -1}.get(key, 0)
                    # A row shorter than the one above: Down lands on its last entry.
                    column = min(column, max(e[2] for e in entries if e[1] == row))
                self.assertEqual(at, target)

    def test_the_allow_list(self):
        rules = findings.read_allow_list("# comment\nSelect Select | is empty | the store's item pages\n")
        self.assertTrue(findings.allowed("GXListView at (0, 0) is empty", "Select Select Down", rules))
        self.assertFalse(findings.allowed("GXListView at (0, 0) is empty", "Right Select", rules))
        with self.assertRaises(ValueError):
            findings.read_allow_list("Select | no reason\n")


if __name__ == "__main__":
    unittest.main()
