#!/usr/bin/env python3
"""Walks every screen a user reaches from the main menu with the remote and reports what a user
would call broken (docs/testing.md, "The crawl").

    tests/crawl/crawl.py [--out DIR] [--minutes N]

The box runs as `make run` starts it: scripts/run-box with its stand-ins, on a root set up as
after the first-run set-up (DIR/root, made afresh), the program headless at 1280 x 720 playing
the crawler's steps from a pipe. From the main menu every entry is opened, and inside each every
control the arrows reach is selected, depth first to MAX_DEPTH screens, Menu going back. Rows
that would buy, erase, reset, restart or change the system are listed and not selected.
DIR/index.html is the contact sheet (findings first), DIR/report.txt the report. Exit status 1
on a finding that allowed.txt does not list, 2 when the box could not be started.
"""

import argparse
import html
import os
import re
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import box as boxes  # noqa: E402
import findings as rules  # noqa: E402

MAX_DEPTH = 5
# Focus positions tried on one screen, and how many of them are selected, by depth (the main
# menu's entries all are), and the screens walked inside one entry of the main menu: counts, so
# that a busy machine walks the same screens as a quiet one, only slower.
MOST_POSITIONS = 40
MOST_SELECTS = {1: 14, 2: 8, 3: 5}
DEFAULT_SELECTS = 3
MOST_SCREENS = 25
# Real seconds a selection gives the stand-ins to answer before the screen is read.
SELECT_PAUSE = 0.6
# How long a wait prompt or an error may stay up once the screen opened.
WAIT_LIMIT = 10

# What a row says when choosing it would buy, erase, reset, restart or change the box.
DANGEROUS = re.compile(
    r"\b(buy|rent|purchase|erase|reset|restart|restore|delete|remove|sign out|log out|update|"
    r"factory|format|forget|clear|turn off|sleep|shut ?down|disconnect|deauthori[sz]e|download|"
    r"unsubscribe|subscribe|report|send|upgrade|reboot|obliterate|standby|pair|unpair|"
    r"parental|restrictions|language|region|country|time zone|resolution|hdmi|output|network|"
    r"wi-?fi|dns|proxy|ip address|configure|calibrat|screen saver|change)\b", re.I)

# Screens where choosing any row changes the box (shows or hides an entry of the main menu):
# visited, their rows listed, none chosen.
CHANGING = ("SettingsMainMenuViewController",)

# The sign-ins the stand-ins have accounts for (docs/standins.md): what the first screen shows,
# then what is typed on it and on each text entry that follows.
ACCOUNTS = [
    (r"Store Account", ["alice", "secret"]),
]

INVERSE = {"Right": "Left", "Left": "Right", "Up": "Down", "Down": "Up"}


def press(key, settle=0.3):
    return ["0 " + key, "%g wait" % settle]


class Crawl:
    def __init__(self, out, build, minutes):
        self.out = out
        self.build = build
        self.deadline = time.monotonic() + minutes * 60
        self.screens = []        # dicts: path, controllers, focus, picture, log, findings, listed
        self.global_findings = []
        self.listed = []         # (path, label): rows not selected
        self.root = os.path.join(out, "root")
        self.box = None
        self.current = None      # the last screen read
        self.typing = []         # what the next text entries of a sign-in get
        self.entry_paths = {}    # the main menu's key paths to its entries: their indexes
        self.opened = []         # the main menu's entries opened
        self.entry_screens = None  # screens recorded inside the entry being walked
        self.hint_seen = False
        self.stopped = None      # why the walk ended before it was whole
        self.started = time.monotonic()
        self.stdout_log = os.path.join(out, "box.log")

    # --- the box ---------------------------------------------------------------------------

    def start(self):
        self.box = boxes.Box(self.root, self.out, self.build, self.stdout_log)
        text = self.box.step(["0 until KRXStoreFrontProcessingDidCompleteNotification", "1 wait"], waited=130)
        self.current = rules.Screen(text)
        # What the main menu shows over itself while it starts (a spinner while the store's
        # messages come) closes by itself.
        for _ in range(60):
            if self.current.controllers == ["KRXMainMenuController"] and rules.menu_offset(self.current) is not None:
                break
            self.step(["0 pause 0.5"], waited=0.5)
        return self.current

    def step(self, lines, waited=0, picture=None):
        text = self.box.step(lines, waited=waited, picture=picture)
        self.current = rules.Screen(text)
        self.last_text = text
        return self.current

    def restart(self, why):
        """After a crash or a hang: a new box, back on the main menu."""
        self.global_findings.append(why)
        try:
            self.box.process.kill()
        except OSError:
            pass
        self.box.close()
        self.start()

    # --- one screen ------------------------------------------------------------------------

    def select(self, before):
        """Select, and the screen it leads to: one that answers only once the stand-in has
        answered shows its wait before it changes."""
        after = self.step(["0 Select", "0 pause %g" % SELECT_PAUSE], waited=SELECT_PAUSE)
        pressed = time.monotonic()
        while after.key() == before.key() and rules.waiting(after) and time.monotonic() - pressed < WAIT_LIMIT:
            after = self.step(["0 pause 0.5"], waited=0.5)
        return after

    def record(self, path, screen):
        index = len(self.screens)
        picture = os.path.join(self.out, "screens", "%04d.png" % index)
        entry = {"path": path, "controllers": screen.controllers, "focus": screen.focus,
                 "picture": os.path.relpath(picture, self.out), "findings": [], "log": list(screen.log),
                 "texts": screen.texts()[:12]}
        self.screens.append(entry)
        if self.entry_screens is not None:
            self.entry_screens += 1
        # What it waits for has up to WAIT_LIMIT seconds, in real time with the clock following.
        opened = time.monotonic() - SELECT_PAUSE
        # A list still filling, a picture still loading: what is broken is what stays so.
        while (rules.waiting(screen) or rules.screen_findings(screen, served=self.served)) and \
                time.monotonic() - opened < WAIT_LIMIT:
            screen = self.step(["0 pause 1"], waited=1)
            entry["log"] += screen.log
        still = rules.waiting(screen)
        if still:
            entry["findings"].append("still up %d s after the screen opened: %s" % (WAIT_LIMIT, ", ".join(still[:3])))
        screen = self.step(["0 wait"], picture=picture)
        with open(picture[:-4] + ".txt", "w") as f:
            f.write(self.last_text)
        entry["log"] += screen.log
        entry["findings"] += rules.screen_findings(screen, served=self.served)
        entry["findings"] += rules.log_findings(entry["log"])
        entry["controllers"] = screen.controllers
        entry["texts"] = screen.texts()[:12]
        return entry, screen

    def served(self, url):
        parsed = urllib.parse.urlparse(url)
        return parsed.hostname in ("127.0.0.1", "localhost") or (parsed.hostname or "").endswith(".localhost")

    # --- the walk --------------------------------------------------------------------------

    def visit(self, path, depth, screen):
        """Records the screen and walks it; answers its entry, where what follows (Menu from it)
        adds its findings."""
        entry, screen = self.record(path, screen)
        say("%3d %4ds %s  %s%s" % (len(self.screens), time.monotonic() - self.started, screen.top(), " ".join(path),
                                  ("  ! " + "; ".join(entry["findings"])) if entry["findings"] else ""))
        if depth >= MAX_DEPTH or self.entry_done():
            return entry
        if screen.text_entry():
            self.sign_in(path, depth, screen)
            return entry
        if screen.exempt():
            return entry
        self.explore(path, depth, screen, entry)
        return entry

    def sign_in(self, path, depth, screen):
        """A text entry: the account screens the stand-ins have an account for are answered as
        a user answers them; other entries are left as they are."""
        texts = " ".join(screen.texts())
        answers = self.typing.pop(0) if self.typing else None
        if answers is None:
            for asks, account in ACCOUNTS:
                if re.search(asks, texts):
                    answers = account[0]
                    self.typing = list(account[1:])
        if answers is None:
            self.listed.append((" ".join(path), "a text entry, nothing typed (%s)" % texts[:60]))
            return
        after = self.step(["0 text:" + answers, "0.3 Select", "0 pause 2"], waited=2)
        if after.key() != screen.key() or after.texts() != screen.texts():
            self.visit(path + ["text:" + answers, "Select"], depth, after)
        self.typing = []

    def explore(self, path, depth, screen, entry):
        """Every focus position the arrows reach on this screen, depth first; each is selected."""
        if depth == 0:
            self.walk_menu(screen)
            return
        if screen.top() in CHANGING:
            self.listed.append((" ".join(path), "every row of %s" % screen.top()))
            return
        home = screen.place()
        seen = {screen.focus_id()}
        # "gone": a selection swapped this screen for another, so nothing more of it is walked.
        state = {"selects": 0, "choice": False, "gone": False}
        budget = MOST_SELECTS.get(depth, DEFAULT_SELECTS)

        def here_ok():
            return self.current.place() == home

        def act(moves):
            if state["choice"] or state["gone"] or state["selects"] >= budget or self.entry_done():
                return
            label = self.current.focus_label()
            if DANGEROUS.search(label):
                self.listed.append((" ".join(path + moves), label))
                return
            state["selects"] += 1
            before = self.current
            after = self.select(before)
            if after.key() == before.key():
                return
            if rules.went_back(before, after):
                # A row of a list of choices: choosing it went back. The others are listed.
                state["choice"] = True
                self.listed.append((" ".join(path), "the other choices of this list"))
                return
            child = path + moves + ["Select"]
            # A screen that swapped itself for what its answer opened cannot come back.
            swapped = rules.replaced(before, after)
            opened_entry = self.visit(child, depth + 1, after)
            if self.back(child, before, opened_entry, swapped) == "popped":
                opened_entry["choice"] = True
            state["gone"] = swapped

        def walk(moves):
            act(moves)
            for key in ("Right", "Down", "Left", "Up"):
                if len(seen) >= MOST_POSITIONS or self.entry_done() or not here_ok() or state["gone"]:
                    return
                at = self.current
                moved = self.step(press(key))
                if moved.place() != home:
                    # An arrow that opens something: a screen of its own (the grid's edit hint).
                    child = path + moves + [key]
                    opened_entry = self.visit(child, depth + 1, moved)
                    self.back(child, at, opened_entry)
                    continue
                if moved.focus_id() == at.focus_id():
                    continue
                if moved.focus_id() in seen:
                    self.step(press(INVERSE[key]))
                    continue
                seen.add(moved.focus_id())
                walk(moves + [key])
                # Back where it was; an arrow that does not lead back leaves the walk where it is.
                if here_ok() and self.current.focus_id() != at.focus_id():
                    self.step(press(INVERSE[key]))

        walk([])
        return state

    # --- the main menu ---------------------------------------------------------------------

    def walk_menu(self, screen):
        """Each entry of the main menu in turn, the arrows taking the focus to it from where the
        menu keeps it (on the entry last opened); its key path counts from the first entry."""
        entries = rules.menu_entries(screen)
        for index, (label, row, column) in enumerate(entries):
            if time.monotonic() > self.deadline:
                self.stopped = "the walk stopped at its time limit before %s" % label
                return
            moves = ["Down"] * row + ["Right"] * column
            self.entry_paths[tuple(moves)] = index
            if DANGEROUS.search(label):
                self.listed.append((" ".join(moves), label))
                continue
            if not self.go_to_entry(entries, index, moves):
                self.global_findings.append("the arrows do not reach the main menu's %s" % label)
                continue
            before = self.current
            self.entry_screens = 0
            after = self.select(before)
            if after.key() == before.key():
                self.global_findings.append("the main menu's %s opens nothing" % label)
                continue
            self.opened.append(label)
            child = moves + ["Select"]
            swapped = rules.replaced(before, after)
            opened_entry = self.visit(child, 1, after)
            self.back(child, before, opened_entry, swapped)
            self.entry_screens = None

    def go_to_entry(self, entries, index, moves):
        """The arrows from the focused entry to entry `index`, the box's edit hint answered where
        the first arrow into the grid brings it up."""
        for _ in range(4 * len(entries)):
            screen = self.current
            if screen.controllers != ["KRXMainMenuController"]:
                return False
            if not rules.on_the_stack(screen):
                if not self.hint_seen:
                    self.hint_seen = True
                    self.record(moves[:1], screen)
                self.answer_message()
                continue
            at = rules.menu_offset(screen)
            if at == index:
                return True
            self.step(press(rules.menu_key(entries, at, index), 0.1))
        return False

    def answer_message(self):
        """A message over the screen that Menu does not close: its button, once the message
        takes it, and then until the message has gone."""
        shown = self.current.state()
        for _ in range(3):
            self.step(["0 Select", "0 pause %g" % SELECT_PAUSE], waited=SELECT_PAUSE)
            for _ in range(10):
                if self.current.state() != shown:
                    return
                self.step(["0 pause 0.5"], waited=0.5)

    def entry_done(self):
        """Whether the main-menu entry being walked has had its share of screens, or the walk its
        time."""
        return time.monotonic() > self.deadline or (
            self.entry_screens is not None and self.entry_screens >= MOST_SCREENS)

    def back(self, child_path, before, entry, swapped=False):
        """Menu from a screen opened from `before`; a finding on the opened screen's `entry`
        when it does not bring that screen back, and then the way back is found again. "popped"
        when the child went back by itself (a chosen row of a list of choices). `swapped`: the
        child took the place of `before`, which Menu then cannot bring back."""
        if self.current.key() == before.key():
            return "popped"
        if swapped and rules.went_back(before, self.current):
            # What took its place closed by its own answer, back to what `before` stood over.
            return "popped"
        after = self.step(press("Menu", 0.8))
        if same_screen(after, before):
            return "back"
        if swapped:
            # Menu leads to what `before` stood over, where the walk above goes on.
            return "back"
        if rules.answered_dialog(before, after):
            # Back on what the dialog stood over: the dialog again by its keys, for its other rows.
            self.replay(child_path[:-1], before.key())
            return "back"
        # A screen that Menu passes through (a pop-up over it): a few more, then the path again.
        for _ in range(3):
            if same_screen(after, before):
                break
            after = self.step(press("Menu", 0.8))
        if not same_screen(after, before):
            entry["findings"].append("Menu does not bring back the screen before (%s) but leads to %s" % (
                before.top(), after.top()))
            self.replay(child_path[:-1], before.key())
        return "back"

    def replay(self, path, want_key):
        """Back to the main menu, then the keys of `path` again."""
        for _ in range(8):
            if self.current.controllers == ["KRXMainMenuController"] and rules.on_the_stack(self.current):
                break
            before = self.current.state()
            self.step(press("Menu", 0.8))
            if self.current.state() == before and not rules.on_the_stack(self.current):
                # A message Menu does not close (the grid's edit hint): answered with its button.
                self.answer_message()
        if self.current.controllers != ["KRXMainMenuController"]:
            self.restart("the crawl could not get back to the main menu from %s" % " ".join(path))
        # The keys up to the first Select are those from the menu's first entry to the one opened.
        first = path.index("Select") if "Select" in path else len(path)
        index = self.entry_paths.get(tuple(path[:first]))
        if index is not None:
            self.go_to_entry(rules.menu_entries(self.current), index, path[:first])
            path = path[first:]
        skip = False
        for key in path:
            # A sign-in answered once is not asked again: its typing and its Select are passed over.
            if key.startswith("text:") or skip:
                skip = key.startswith("text:")
                continue
            self.step(["0 " + key, "0 pause %g" % (SELECT_PAUSE if key == "Select" else 0.1), "0.5 wait"],
                      waited=SELECT_PAUSE)

    def run(self):
        screen = self.start()
        try:
            self.visit([], 0, screen)
        except boxes.Hang as hang:
            self.global_findings.append("the program hangs: %s" % hang)
        except boxes.Ended as ended:
            self.global_findings.append("the program crashed or ended: status %s" % ended.status)
        finally:
            status = self.box.close()
        if status not in (0, None):
            self.global_findings.append("the program's exit status is %s" % status)
        with open(self.stdout_log, errors="replace") as f:
            noise = [line.strip() for line in f if re.search(r"ALSA lib|AL lib|\[ALSOFT\]|OpenAL", line)]
        if noise:
            self.global_findings.append("the sound layer prints %d lines, the first: %s" % (len(noise), noise[0]))


def same_screen(after, before):
    """Whether Menu brought back `before`: the same controllers, or the same main stack and as
    many nested ones (its focus on another part of it, a category bar rather than its grid)."""
    return after.key() == before.key() or (
        after.place() == before.place() and len(after.controllers_shown()) == len(before.controllers_shown()))


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def write_report(crawl, allow, seconds):
    unexplained = []
    rows = []
    for screen in crawl.screens:
        path = " ".join(screen["path"]) or "(main menu)"
        marked = []
        for finding in screen["findings"]:
            ok = rules.allowed(finding, path, allow)
            marked.append((finding, ok))
            if not ok:
                unexplained.append("%s: %s" % (path, finding))
        rows.append((screen, path, marked))
    for finding in crawl.global_findings:
        if not rules.allowed(finding, "", allow):
            unexplained.append(finding)
    rows.sort(key=lambda row: (not any(not ok for _, ok in row[2]), not row[2]))
    with open(os.path.join(crawl.out, "report.txt"), "w") as f:
        f.write("%d screens in %d s; %d findings not allowed\n" % (len(crawl.screens), seconds, len(unexplained)))
        f.write("Main-menu entries opened (%d): %s\n" % (len(crawl.opened), ", ".join(crawl.opened)))
        if crawl.stopped:
            f.write(crawl.stopped + "\n")
        for line in unexplained:
            f.write("FINDING %s\n" % line)
        f.write("\nAllowed:\n")
        for screen, path, marked in rows:
            for finding, ok in marked:
                if ok:
                    f.write("  %s: %s\n" % (path, finding))
        f.write("\nNot selected (would buy, erase, reset, restart or change the box):\n")
        for path, label in crawl.listed:
            f.write("  %s: %s\n" % (path, label))
        f.write("\nScreens:\n")
        for screen in crawl.screens:
            f.write("  %s\n    controllers: %s\n    focus: %s\n    shows: %s\n" % (
                " ".join(screen["path"]) or "(main menu)", " < ".join(screen["controllers"]), screen["focus"],
                " | ".join(screen["texts"])))
            for level, component, message in screen["log"]:
                if level <= 4:
                    f.write("    log %d %s %s\n" % (level, component, message.splitlines()[0][:160]))
    with open(os.path.join(crawl.out, "index.html"), "w") as f:
        f.write("<!doctype html><meta charset=utf-8><title>Crawl</title><style>"
                "body{font:13px sans-serif;background:#222;color:#ddd} .s{display:inline-block;width:330px;"
                "margin:6px;vertical-align:top} img{width:320px;border:2px solid #555} .bad img{border-color:#e33}"
                " .ok img{border-color:#c90} .f{color:#f66} .a{color:#c90} code{color:#9cf}</style>")
        f.write("<h1>%d screens, %d findings not allowed</h1>" % (len(crawl.screens), len(unexplained)))
        for finding in crawl.global_findings:
            f.write("<p class=f>%s</p>" % html.escape(finding))
        for screen, path, marked in rows:
            kind = "bad" if any(not ok for _, ok in marked) else ("ok" if marked else "")
            f.write("<div class='s %s'><a href='%s'><img src='%s' loading=lazy></a><br><code>%s</code><br>%s" % (
                kind, html.escape(screen["picture"]), html.escape(screen["picture"]), html.escape(path),
                html.escape(screen["controllers"][0] if screen["controllers"] else "")))
            for finding, ok in marked:
                f.write("<br><span class=%s>%s</span>" % ("a" if ok else "f", html.escape(finding)))
            f.write("</div>")
    return unexplained


def main():
    parser = argparse.ArgumentParser()
    source = os.path.dirname(os.path.dirname(HERE))
    build = os.path.abspath(os.environ.get("BUILD", os.path.join(source, "build")))
    parser.add_argument("--out", default=os.path.join(build, "crawl"))
    parser.add_argument("--minutes", type=float, default=7)
    arguments = parser.parse_args()
    out = os.path.abspath(arguments.out)
    os.makedirs(os.path.join(out, "screens"), exist_ok=True)
    for name in os.listdir(os.path.join(out, "screens")):
        os.remove(os.path.join(out, "screens", name))
    if os.path.exists(os.path.join(out, "box.log")):
        os.remove(os.path.join(out, "box.log"))
    boxes.prepare_root(os.path.join(out, "root"))
    with open(os.path.join(HERE, "allowed.txt")) as f:
        allow = rules.read_allow_list(f.read())
    crawl = Crawl(out, build, arguments.minutes)
    started = time.monotonic()
    try:
        crawl.run()
    except (boxes.Hang, boxes.Ended) as error:
        sys.stderr.write("crawl: the box did not start: %s\n" % error)
        return 2
    seconds = time.monotonic() - started
    unexplained = write_report(crawl, allow, seconds)
    say("crawl: %d screens (%d main-menu entries opened) in %d s; %d findings not allowed; %s" % (
        len(crawl.screens), len(crawl.opened), seconds, len(unexplained), os.path.join(out, "index.html")))
    if crawl.stopped:
        say("crawl: " + crawl.stopped)
    for line in unexplained:
        say("  " + line)
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
