#!/usr/bin/python3
# A stand-in for xdg-desktop-portal's Screenshot interface on the session bus, speaking the
# request/response protocol as the real one does: Screenshot returns the request's object
# path at once, and the answer comes later as a Response signal from that path.
#   --answer: picture (a copy of --image, as "uri") | cancelled (1) | failed (2) | none
#   (never answers, as xdg-desktop-portal 1.16 after GNOME's permission dialog timed out)
# Prints "ready", then one line per call with the options it got.
import argparse
import os
import shutil
import tempfile

from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.portal.Screenshot">
  <method name="Screenshot">
    <arg type="s" name="parent_window" direction="in"/>
    <arg type="a{sv}" name="options" direction="in"/>
    <arg type="o" name="handle" direction="out"/>
  </method>
  <property name="version" type="u" access="read"/>
</interface></node>"""

parser = argparse.ArgumentParser()
parser.add_argument("--answer", default="picture")
parser.add_argument("--image")
args = parser.parse_args()


def on_call(conn, sender, path, iface, method, params, invocation):
    parent, options = params.unpack()
    print("Screenshot interactive=%s token=%s" % (options.get("interactive"),
                                                    options.get("handle_token")), flush=True)
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (
        sender[1:].replace(".", "_"), options.get("handle_token", "t"))
    invocation.return_value(GLib.Variant("(o)", (handle,)))

    def respond():
        if args.answer == "picture":
            fd, out = tempfile.mkstemp(prefix="portal-", suffix=".png")
            os.close(fd)
            shutil.copyfile(args.image, out)
            print("wrote " + out, flush=True)
            results = {"uri": GLib.Variant("s", "file://" + out)}
            code = 0
        else:
            results = {}
            code = 1 if args.answer == "cancelled" else 2
        conn.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                         GLib.Variant("(ua{sv})", (code, results)))
        return False

    # The real portal answers after the backend has taken the picture.
    if args.answer != "none":
        GLib.timeout_add(50, respond)


conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
conn.register_object("/org/freedesktop/portal/desktop", info, on_call,
                     lambda *a: GLib.Variant("u", 2), None)
Gio.bus_own_name_on_connection(conn, "org.freedesktop.portal.Desktop",
                               Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("ready", flush=True), lambda *a: os._exit(1))
GLib.MainLoop().run()
