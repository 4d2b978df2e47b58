# A StatusNotifier host for the tray benchmark: registers with the watcher, and for each
# item the watcher announces (StatusNotifierItemRegistered) reads the item's icon as a host
# does before it can draw it: IconName (with IconThemePath) where the item names one, else
# IconPixmap. Prints CLOCK_MONOTONIC times in ns, one line each:
#   registered SERVICE NS      when the signal arrived
#   icon KIND DETAIL NS        when the read that gave the icon returned (DETAIL: the
#                              name, or the sizes of the pixmaps, "none" when empty)
import os
import sys
import time

from gi.repository import Gio, GLib

ITEM = "org.kde.StatusNotifierItem"
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def get(service, path, name):
    """The property's value as a GLib.Variant, and when the reply arrived."""
    reply = bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ITEM, name)), GLib.VariantType("(v)"),
                          Gio.DBusCallFlags.NONE, 2000, None)
    return reply.get_child_value(0).get_variant(), time.monotonic_ns()


def pixmap_sizes(pixmaps):
    # Child by child: unpack() would make a Python int of every byte, which takes a host
    # written in Python longer than the reply itself.
    sizes = []
    for i in range(pixmaps.n_children()):
        pixmap = pixmaps.get_child_value(i)
        width = pixmap.get_child_value(0).get_int32()
        height = pixmap.get_child_value(1).get_int32()
        data = pixmap.get_child_value(2).get_data_as_bytes().get_size()
        if data == width * height * 4:
            sizes.append("%dx%d" % (width, height))
    return ",".join(sizes) or "none"


def on_registered(connection, sender, path, interface, signal, parameters):
    now = time.monotonic_ns()
    service = parameters.unpack()[0]
    print("registered", service, now, flush=True)
    item_path = "/StatusNotifierItem"
    if "/" in service:
        service, item_path = service[:service.index("/")], service[service.index("/"):]
    try:
        name, _ = get(service, item_path, "IconName")
        if name.get_string():
            theme, now = get(service, item_path, "IconThemePath")
            print("icon IconName", name.get_string() +
                  ("@" + theme.get_string() if theme.get_string() else ""), now, flush=True)
            return
        pixmaps, now = get(service, item_path, "IconPixmap")
        print("icon IconPixmap", pixmap_sizes(pixmaps), now, flush=True)
    except GLib.Error as error:
        print("icon-error", error.message.replace("\n", " "), flush=True)


bus.signal_subscribe("org.kde.StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                     "StatusNotifierItemRegistered", "/StatusNotifierWatcher", None,
                     Gio.DBusSignalFlags.NONE, on_registered)
host = "org.kde.StatusNotifierHost-%d" % os.getpid()
owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", GLib.Variant("(su)", (host, 4)), GLib.VariantType("(u)"),
                      Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
if owned != 1:
    sys.exit("cannot own " + host)
bus.call_sync("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
              "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierHost",
              GLib.Variant("(s)", (host,)), None, Gio.DBusCallFlags.NONE, 2000, None)
print("host ready", flush=True)
GLib.MainLoop().run()
