"""What the crawler reads from a screen's dump and what it calls broken there. Pure functions of
the dump's text, so that the rules are tested on small fixtures (findings_test.py)."""

import re

# A line of the control tree: indent, class, name, frame, then text and flags.
TREE_LINE = re.compile(r'^( *)(\S+)(?: "((?:[^"\\]|\\.)*)")? \((-?[\d.e+-]+), (-?[\d.e+-]+), (-?[\d.e+-]+) x (-?[\d.e+-]+)\)(.*)$')
LOG_LINE = re.compile(r'^  (\d) (\S+) (.*)$')

# Log lines a user would call a failure, at level 3 or more severe.
FAILURE_WORDS = re.compile(r'error|fail|unable|pure virtual', re.I)
# What a screen shows while it waits, or when what it waits for did not come.
WAITING_TEXTS = re.compile(r'not available|not connected|^connecting\b|^loading\b|cannot connect|'
                           r'could not|unable to|\berror\b', re.I)
CONTROLLER = re.compile(r'(Controller|Dialog)$')
CONTROLLER_DIALOG = re.compile(r'Dialog$')
WAITING_CLASSES = ("GXWaitSpinnerControl", "GXWaitPromptControl")
# Lists and grids: controls whose rows or cells are their shown children.
COLLECTION = re.compile(r'(List|Grid|Shelf|Table|Tumbler|Collection)(View|Control)?$')
# Where an empty screen or one without focus is what the user expects.
EXEMPT = re.compile(r'Player|Playback|Video|Movie|Alert|Slideshow|Screensaver|ScreenSaver|Audio|NowPlaying|Visualizer', re.I)


class Node:
    def __init__(self, depth, cls, name, x, y, w, h, rest):
        self.depth, self.cls, self.name = depth, cls, name
        self.x, self.y, self.w, self.h = x, y, w, h
        match = re.search(r' text="((?:[^"\\]|\\.)*)"', rest)
        self.text = match.group(1) if match else ""
        # A fully transparent control is as unseen as a hidden one.
        self.hidden = "[hidden]" in rest or "[clear]" in rest
        self.focused = "[focused]" in rest
        self.picture = "[picture]" in rest
        match = re.search(r' \[missing-artwork "([^"]*)"\]', rest)
        self.missing_artwork = match.group(1) if match else None
        self.children = []
        self.parent = None
        self.index = 0
        self.visible = not self.hidden

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def label(self):
        """The texts it and what it holds show, joined."""
        return " / ".join(n.text for n in self.walk() if n.text and n.visible)


class Screen:
    def __init__(self, text):
        self.focus = None          # the focused control's line (frame in screen pixels)
        self.log = []              # (level, component, message)
        self.controllers = []      # class names, top first
        self.roots = []
        section = None
        stack = []
        for line in text.splitlines():
            if line.startswith("Focus: "):
                self.focus = None if line == "Focus: none" else line[len("Focus: "):].replace(" [focused]", "")
                continue
            if line in ("Log:", "Controller stack (top first):", "Screen:"):
                section = line
                continue
            if line.startswith("Focused: "):
                continue
            if section == "Log:":
                match = LOG_LINE.match(line)
                if match:
                    self.log.append((int(match.group(1)), match.group(2), match.group(3)))
                elif self.log and line.startswith("    "):
                    level, component, message = self.log[-1]
                    self.log[-1] = (level, component, message + "\n" + line[4:])
            elif section == "Controller stack (top first):":
                if line.startswith("  "):
                    self.controllers.append(line.strip().split(" ")[0])
            elif section == "Screen:":
                match = TREE_LINE.match(line)
                if not match:
                    continue
                depth = len(match.group(1)) // 2
                node = Node(depth, match.group(2), match.group(3) or "", *(float(match.group(i)) for i in range(4, 8)),
                            match.group(8))
                while stack and stack[-1].depth >= depth:
                    stack.pop()
                if stack:
                    node.parent = stack[-1]
                    node.index = len(stack[-1].children)
                    stack[-1].children.append(node)
                    node.visible = node.visible and stack[-1].visible
                else:
                    self.roots.append(node)
                stack.append(node)

    def nodes(self):
        for root in self.roots:
            yield from root.walk()

    def visible(self):
        return [n for n in self.nodes() if n.visible]

    def chain(self):
        """The focus chain, the root first: the deepest focused control (the last in the tree
        where several planes say they hold the focus) and the controls above it."""
        focused = [n for n in self.nodes() if n.focused]
        if not focused:
            return []
        leaf = max(focused, key=lambda n: n.depth)
        leaf = [n for n in focused if n.depth == leaf.depth][-1]
        chain = []
        while leaf:
            chain.append(leaf)
            leaf = leaf.parent
        return chain[::-1]

    def controllers_shown(self):
        """The controllers the focus passes through, outermost first: those of the main stack and
        those nested in them (an appliance's navigation, a dialog)."""
        return tuple(n.cls for n in self.chain() if CONTROLLER.search(n.cls))

    def plane(self):
        """Where the focus is held: the window's plane and the controller stack or the pop-up
        beside it."""
        chain = self.chain()
        # Pop-ups stand beside the controller stack in the window's plane.
        return " ".join(n.cls + (" " + n.name if n.name else "") for n in chain[1:3])

    def top(self):
        shown = self.controllers_shown()
        if shown:
            return shown[-1]
        return self.controllers[0] if self.controllers else self.plane()

    def focused_node(self):
        chain = self.chain()
        return chain[-1] if chain else None

    def focus_label(self):
        """What the focused control says: its own text, else the first its parts show (not every
        text of a list that holds the focus itself)."""
        node = self.focused_node()
        texts = [n.text for n in node.walk() if n.text and n.visible] if node else []
        return texts[0] if texts else ""

    def key(self):
        """What tells one screen from another: the controllers and the plane the focus is in."""
        return (tuple(self.controllers), self.plane(), self.controllers_shown())

    def focus_id(self):
        """Which control has the focus: its place in the tree and what it shows (not its frame,
        which moves as a screen scrolls)."""
        chain = self.chain()
        return tuple((n.cls, n.index) for n in chain) + ((chain[-1].label(),) if chain else ())

    def place(self):
        """The main stack and the plane with the focus: what an arrow changes only by opening
        something (a pop-up, a screen), while moving between the parts of one screen may change
        the nested controllers the focus passes through."""
        return (tuple(self.controllers), self.plane())

    def state(self):
        """The screen and where its focus is."""
        return self.key() + (self.focus_id(),)

    def text_entry(self):
        return any(n.cls == "GXKeyboardControl" for n in self.chain())

    def texts(self):
        return [n.text for n in self.visible() if n.text]

    def exempt(self):
        return any(EXEMPT.search(c) for c in self.controllers_shown() + tuple(self.controllers[:1]))


def log_findings(lines):
    return ["logged at level %d: %s %s" % (level, component, message.splitlines()[0][:200])
            for level, component, message in lines if level <= 3 and FAILURE_WORDS.search(message)]


def waiting(screen):
    """What on the screen says it waits or that what it waited for did not come."""
    found = []
    for node in screen.visible():
        if node.cls in WAITING_CLASSES and node.w > 0 and node.h > 0:
            found.append(node.cls)
        elif node.text and WAITING_TEXTS.search(node.text):
            found.append('"%s"' % node.text[:80])
    return found


def screen_findings(screen, served=lambda url: False):
    """What is broken on a screen that has come to rest. `served` tells whether a stand-in
    serves an image's URL."""
    found = []
    if not screen.exempt() and not screen.text_entry():
        if screen.focus is None or screen.focused_node() is None or \
                screen.focused_node().cls in ("GXKeyCommandControl",) or \
                (screen.focused_node().cls == screen.top() and not screen.focused_node().children):
            found.append("nothing on the screen has the focus")
        for node in screen.visible():
            if COLLECTION.search(node.cls) and node.w > 0 and node.h > 0 and \
                    not any(n.visible and (n.text or n.picture) for n in node.walk() if n is not node):
                found.append("%s at (%g, %g) is empty" % (node.cls, node.x, node.y))
    for node in screen.visible():
        if node.picture and (node.w <= 0 or node.h <= 0):
            found.append("%s draws a picture of %g x %g" % (node.cls, node.w, node.h))
        if node.missing_artwork and served(node.missing_artwork):
            found.append("%s shows the missing-artwork picture for %s" % (node.cls, node.missing_artwork))
    return found


def on_the_stack(screen):
    """Whether the focus is on the controller stack, not in a pop-up beside it."""
    return screen.plane().startswith("GXControl WindowPlane GXControllerStack")


def went_back(before, after):
    """Whether `after` is a screen that `before` was opened from."""
    a, b = after.controllers, before.controllers
    if len(a) < len(b) and b[len(b) - len(a):] == a:
        return True
    a, b = after.controllers_shown(), before.controllers_shown()
    return a == b[:len(a)] and len(a) < len(b) and after.controllers == before.controllers


def replaced(before, after):
    """Whether `after` took the place of `before`, which then cannot come back: the controller
    stack swapped its top for another (a sign-in standing in for the screen it guards), or a
    screen nested in the same one swapped itself for the one its answer opened (the same stack
    and plane, as many nested controllers, the innermost another)."""
    a, b = after.controllers, before.controllers
    if len(a) == len(b) > 1 and a[1:] == b[1:] and a[0] != b[0]:
        return True
    a, b = after.controllers_shown(), before.controllers_shown()
    return after.place() == before.place() and len(a) == len(b) > 0 and a[:-1] == b[:-1] and a[-1] != b[-1]


def answered_dialog(before, after):
    """Whether `before` is a dialog that its answer closed (a message's OK, a sign-in's choice, an
    option that opens a screen in its place), `after` being where Menu from what the answer
    opened leads: what the dialog stood over, or a screen before that. The dialog itself is gone,
    so Menu cannot bring it back."""
    if not on_the_stack(before):
        a, b = after.controllers, before.controllers
        return on_the_stack(after) and len(a) <= len(b) and b[len(b) - len(a):] == a
    return bool(CONTROLLER_DIALOG.search(before.top())) and went_back(before, after)


def menu_entries(screen):
    """The main menu's entries, in the order of the tree, as (label, row, column): the row of
    entries on top, then the rows of the grid below it, as the arrows move between them. Each
    grid's rows are its entries of one height, the rows further down the screen lower (frames
    count upwards), its columns left to right."""
    entries = []
    row = -1
    for grid in (n for n in screen.nodes() if n.cls == "KRXMainMenuButtonGrid"):
        buttons = [n for n in grid.children if n.cls == "KRXMainMenuButton"]
        heights = sorted({n.y for n in buttons}, reverse=True)
        lefts = sorted({n.x for n in buttons})
        for button in buttons:
            label = next((n.text for n in button.walk() if n.text), "")
            entries.append((label, row + 1 + heights.index(button.y), lefts.index(button.x)))
        row += len(heights)
    return entries


def menu_offset(screen):
    """Which of the main menu's entries (menu_entries) has the focus: the menu keeps it on the
    entry last opened. None when the focus is on none (the top shelf above them, a message)."""
    entries = [n for n in screen.nodes() if n.cls == "KRXMainMenuButton"]
    focused = screen.focused_node()
    for index, node in enumerate(entries):
        if node is focused or (focused is not None and focused in list(node.walk())):
            return index
    return None


def menu_key(entries, at, target):
    """The arrow that brings the main menu's focus from entry `at` (None: above the entries, on
    the top shelf) one step nearer entry `target`: first to its row, then along it."""
    if at is None:
        return "Down"
    _, row, column = entries[at]
    _, want_row, want_column = entries[target]
    if row != want_row:
        return "Down" if want_row > row else "Up"
    return "Right" if want_column > column else "Left"


def allowed(finding, path, rules):
    """Whether an allow-list rule covers a finding: each rule is (path regex, finding regex)."""
    return any(re.search(where, path) and re.search(what, finding) for where, what, _reason in rules)


def read_allow_list(text):
    """Lines "PATH-REGEX | FINDING-REGEX | REASON"; '#' starts a comment line."""
    rules = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [part.strip() for part in line.split(" | ")]
        if len(parts) != 3 or not all(parts):
            raise ValueError("line %d: PATH | FINDING | REASON" % number)
        rules.append(tuple(parts))
    return rules
