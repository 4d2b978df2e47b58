# Walks one program's accessible tree over AT-SPI, as a screen reader meets it, each time a
# line "walk" arrives on stdin, and prints what a reader could not tell its user about the
# controls on screen (showing), each fault once per run. On "focus" it prints "listening",
# waits for a control to take the focus and walks the window that holds it: a pop-up window
# (the tray panel) is no child of the application, and a reader finds it by its focus too.
#   unnamed ROLE ...     a control without an accessible name
#   named by its value   a pop-up picker named by its choice, not by its label
#   no role ...          a focusable object that says nothing of what it is
#   no keyboard ...      a control the keyboard cannot reach
#   ambiguous ROLE ...   two controls named alike in the same named container
#   untitled ROLE ...    a window or dialog without a title
#   empty label ...      a text put in the tree to be read, with nothing in it
# then "walked N", N the number of distinct controls checked so far. Argument: the program's
# pid. With ATSPI_WALK_DUMP=FILE it also writes every node it meets there.
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

R = Atspi.Role
S = Atspi.StateType

# What a user operates: each needs a name and a place in the Tab order.
CONTROLS = {
    R.PUSH_BUTTON, R.TOGGLE_BUTTON, R.CHECK_BOX, R.RADIO_BUTTON, R.COMBO_BOX, R.SLIDER,
    R.SPIN_BUTTON, R.ENTRY, R.TEXT, R.PASSWORD_TEXT, R.PAGE_TAB, R.PAGE_TAB_LIST, R.LIST,
    R.LIST_ITEM, R.MENU_ITEM, R.SCROLL_BAR, R.LINK,
}
# Reached by another control's keys (a tab list's arrows, a scroll bar's wheel), or read only.
NOT_TABBED = {R.PAGE_TAB, R.LIST_ITEM, R.MENU_ITEM, R.SCROLL_BAR, R.LIST}
# Roles that say nothing of what a focusable object does.
GENERIC = {R.UNKNOWN, R.INVALID, R.FILLER, R.PANEL, R.REDUNDANT_OBJECT}
WINDOWS = {R.FRAME, R.WINDOW, R.DIALOG, R.ALERT, R.FILE_CHOOSER}
# Named containers that tell alike controls apart.
CONTAINERS = {R.PANEL, R.GROUPING, R.LIST_ITEM, R.DIALOG, R.ALERT, R.FRAME, R.WINDOW,
              R.PAGE_TAB_LIST, R.LIST, R.SCROLL_PANE}

pid = int(sys.argv[1])
dump = open(os.environ["ATSPI_WALK_DUMP"], "a") if os.environ.get("ATSPI_WALK_DUMP") else None
Atspi.init()

seen = set()      # object paths of the controls checked
reported = set()  # fault lines printed
alike = {}        # (container, role, name, orientation) -> object paths


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_process_id() == pid:
            return child
    return None


def report(line):
    if line not in reported:
        reported.add(line)
        print(line, flush=True)


def walk(node, path, container, depth=0):
    if node is None or depth > 80:
        return
    states = node.get_state_set()
    role = node.get_role()
    role_name = node.get_role_name()
    name = (node.get_name() or "").strip()
    showing = states.contains(S.SHOWING) and states.contains(S.VISIBLE)
    where = f"in {' > '.join(path[-4:])}"
    if dump:
        flags = "".join(c for c, s in (("V", S.VISIBLE), ("S", S.SHOWING), ("F", S.FOCUSABLE),
                                       ("E", S.ENABLED)) if states.contains(s))
        print("  " * depth + f"{role_name} '{name}' [{flags}] {where}", file=dump)
    if not states.contains(S.VISIBLE) and depth > 0:
        return  # nor is anything in it
    focusable = states.contains(S.FOCUSABLE)
    if showing and role in WINDOWS and not name:
        report(f"untitled {role_name} {where}")
    # A label put in the tree to be read must say something.
    if showing and role == R.LABEL and not name:
        box = node.get_extents(Atspi.CoordType.WINDOW)
        report(f"empty label at {box.x},{box.y} {box.width}x{box.height} {where}")
    # Qt calls its labels focusable: they are read, not operated.
    if showing and (focusable or role in CONTROLS) and role not in WINDOWS | {R.LABEL}:
        seen.add(node.path)
        if not name:
            box = node.get_extents(Atspi.CoordType.WINDOW)
            report(f"unnamed {role_name} at {box.x},{box.y} {box.width}x{box.height} {where}")
        # Pickers describe themselves by their choice (PopupPicker): a name equal to it is
        # the choice alone, with no label.
        if role == R.COMBO_BOX and name and name == (node.get_description() or "").strip():
            report(f"named by its value: combo box '{name}' {where}")
        if focusable and role in GENERIC:
            report(f"no role for '{name}' ({role_name}) {where}")
        # A tab list is one stop: its own, or its chosen tab's.
        if role == R.PAGE_TAB_LIST:
            focusable = focusable or any(
                tab is not None and tab.get_state_set().contains(S.FOCUSABLE)
                for tab in (node.get_child_at_index(i) for i in range(node.get_child_count())))
        if (role in CONTROLS and role not in NOT_TABBED and not focusable
                and states.contains(S.ENABLED) and not states.contains(S.READ_ONLY)):
            report(f"no keyboard for {role_name} '{name}' {where}")
        if name and role in CONTROLS:
            orientation = ("horizontal" if states.contains(S.HORIZONTAL)
                           else "vertical" if states.contains(S.VERTICAL) else "")
            key = (container, role_name, name, orientation)
            alike.setdefault(key, set()).add(node.path)
            if len(alike[key]) > 1:
                report(f"ambiguous {role_name} '{name}' {orientation}: {len(alike[key])} alike in "
                       f"{container or 'the window'}")
    label = f"{role_name} '{name}'" if name else role_name
    inner = f"{role_name} '{name}'" if name and role in CONTAINERS else container
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), path + [label], inner, depth + 1)


focused = []


def on_focus(event):
    if event.detail1 == 1 and event.source is not None:
        try:
            if event.source.get_process_id() == pid:
                focused.append(event.source)
        except GLib.Error:
            pass


listener = Atspi.EventListener.new(on_focus)
listener.register("object:state-changed:focused")


def settle(seconds):
    context = GLib.MainContext.default()
    deadline = GLib.get_monotonic_time() + int(seconds * 1e6)
    while GLib.get_monotonic_time() < deadline:
        if not context.iteration(False):
            GLib.usleep(5000)


def window_of(node):
    while node is not None:
        parent = node.get_parent()
        if parent is None or parent.get_role() == R.APPLICATION:
            return node, parent
        node = parent
    return None, None


def fresh(app):
    # Scrolling changes what shows without an event: ask the program afresh each walk.
    app.set_cache_mask(Atspi.Cache.NONE)
    app.clear_cache()


for line in sys.stdin:
    command = line.strip()
    if command == "walk":
        app = application()
        if app is None:
            print("no accessible application with pid", pid, file=sys.stderr, flush=True)
            sys.exit(2)
        fresh(app)
        if dump:
            print("--- walk", file=dump, flush=True)
        walk(app, [], "")
    elif command == "focus":
        settle(0.2)
        focused.clear()
        print("listening", flush=True)
        deadline = GLib.get_monotonic_time() + 20 * 1000000
        while not focused and GLib.get_monotonic_time() < deadline:
            settle(0.05)
        if not focused:
            print("no control took the focus", file=sys.stderr, flush=True)
            sys.exit(3)
        window, app = window_of(focused[-1])
        if app is not None:
            fresh(app)
        if dump:
            print("--- focus walk", file=dump, flush=True)
        walk(window, [app.get_name() if app else "?"], "")
    else:
        continue
    if dump:
        dump.flush()
    print("walked", len(seen), flush=True)
