# Walks one program's accessible tree over AT-SPI, as a screen reader does, and prints each
# focusable control that shows and has no accessible name or no role ("unnamed ROLE at
# BOX in PATH"), then "checked N" with the number of focusable controls seen. Argument: the
# program's pid.
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

pid = int(sys.argv[1])
Atspi.init()
desktop = Atspi.get_desktop(0)
app = None
for i in range(desktop.get_child_count()):
    child = desktop.get_child_at_index(i)
    if child is not None and child.get_process_id() == pid:
        app = child
if app is None:
    print("no accessible application with pid", pid, file=sys.stderr)
    sys.exit(2)

checked = 0


def walk(node, path, depth=0):
    global checked
    if node is None or depth > 60:
        return
    states = node.get_state_set()
    name = node.get_name() or ""
    role = node.get_role_name()
    if states.contains(Atspi.StateType.FOCUSABLE) and states.contains(Atspi.StateType.SHOWING):
        checked += 1
        # A control a reader can neither name nor say what it is.
        if not name.strip() or node.get_role() in (Atspi.Role.UNKNOWN, Atspi.Role.INVALID):
            box = node.get_extents(Atspi.CoordType.WINDOW)
            print("unnamed", role, "at", f"{box.x},{box.y} {box.width}x{box.height}", "in",
                  " > ".join(path[-4:]), flush=True)
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), path + ([f"{role} '{name}'"] if name else [role]),
             depth + 1)


walk(app, [])
print("checked", checked, flush=True)
