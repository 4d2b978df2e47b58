#!/usr/bin/python3
# Stand-ins for logind's session object (on the bus DBUS_SYSTEM_BUS_ADDRESS names) and the
# desktop's screen saver (on the session bus), behaving as the lockers of real desktops do.
# Prints "ready" once its names are owned, then one line per Lock call.
#   --login1: absent | locks (sets LockedHint, as a logind-aware locker does)
#             | accepts (nobody listens: the call succeeds and nothing locks) | refuses
#   --screensaver: absent | locks | follows-logind (locks when logind asks, like KWin)
#             | refuses
import argparse
import sys

from gi.repository import Gio, GLib

LOGIN1_XML = """<node><interface name="org.freedesktop.login1.Session">
  <method name="Lock"/>
  <property name="LockedHint" type="b" access="read"/>
</interface></node>"""
SAVER_XML = """<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Lock"/>
  <method name="GetActive"><arg type="b" direction="out"/></method>
</interface></node>"""

parser = argparse.ArgumentParser()
parser.add_argument("--login1", default="absent")
parser.add_argument("--screensaver", default="absent")
args = parser.parse_args()
state = {"hint": False, "active": False}
pending = []


def later(key):
    # Real lockers take a moment to grab the screen after the request.
    def set_true():
        state[key] = True
        return False
    GLib.timeout_add(150, set_true)


def on_login1(conn, sender, path, iface, method, params, invocation):
    print("login1." + method, flush=True)
    if args.login1 == "refuses":
        invocation.return_dbus_error("org.freedesktop.login1.NotInControl", "refused")
        return
    if args.login1 == "locks":
        later("hint")
    if args.screensaver == "follows-logind":
        later("active")
    invocation.return_value(None)


def login1_property(conn, sender, path, iface, name):
    return GLib.Variant("b", state["hint"])


def on_saver(conn, sender, path, iface, method, params, invocation):
    if method == "GetActive":
        invocation.return_value(GLib.Variant("(b)", (state["active"],)))
        return
    print("screensaver." + method, flush=True)
    if args.screensaver == "refuses":
        invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", "refused")
        return
    state["active"] = True
    invocation.return_value(None)


def serve(bus_type, name, path, xml, on_call, on_get):
    conn = Gio.bus_get_sync(bus_type, None)
    info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    conn.register_object(path, info, on_call, on_get, None)
    pending.append(name)

    def acquired(_conn, acquired_name):
        pending.remove(acquired_name)
        if not pending:
            print("ready", flush=True)

    Gio.bus_own_name_on_connection(conn, name, Gio.BusNameOwnerFlags.NONE, acquired,
                                   lambda *_: sys.exit("lost " + name))
    return conn


keep = []
if args.login1 != "absent":
    keep.append(serve(Gio.BusType.SYSTEM, "org.freedesktop.login1",
                      "/org/freedesktop/login1/session/auto", LOGIN1_XML, on_login1,
                      login1_property))
if args.screensaver != "absent":
    keep.append(serve(Gio.BusType.SESSION, "org.freedesktop.ScreenSaver",
                      "/org/freedesktop/ScreenSaver", SAVER_XML, on_saver, None))
if not keep:
    print("ready", flush=True)
GLib.MainLoop().run()
