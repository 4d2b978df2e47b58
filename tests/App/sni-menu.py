# Reads a StatusNotifierItem's menu over com.canonical.dbusmenu as a host does, and clicks
# its entries: `sni-menu.py SERVICE PATH` prints the tooltip's title, then each visible
# entry's label, one a line; `sni-menu.py SERVICE PATH click LABEL` clicks that entry.
import sys
import time

from gi.repository import Gio, GLib

service, path = sys.argv[1], sys.argv[2]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(object_path, interface, method, args, reply):
    return bus.call_sync(service, object_path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def item_property(name):
    return call(path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), "(v)")[0]


menu = item_property("Menu")
tooltip = item_property("ToolTip")
# A host asks before it shows the menu; Qt fills it in then.
call(menu, "com.canonical.dbusmenu", "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
_, (_, _, children) = call(menu, "com.canonical.dbusmenu", "GetLayout",
                           GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
entries = []
for child in children:
    ident, props, _ = child
    if props.get("visible", True) and props.get("type", "standard") != "separator":
        entries.append((ident, props.get("label", "").replace("_", "")))

if len(sys.argv) > 4 and sys.argv[3] == "click":
    for ident, label in entries:
        if label == sys.argv[4]:
            call(menu, "com.canonical.dbusmenu", "Event",
                 GLib.Variant("(isvu)", (ident, "clicked", GLib.Variant("s", ""),
                                         int(time.time()))), "()")
            print("clicked", label, flush=True)
            sys.exit(0)
    print("no entry", sys.argv[4], "among", [label for _, label in entries], file=sys.stderr)
    sys.exit(1)

print(tooltip[2])
for _, label in entries:
    print(label)
