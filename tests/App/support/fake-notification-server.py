#!/usr/bin/python3
# A stand-in for the desktop's notification daemon (org.freedesktop.Notifications on the
# session bus), answering as dunst or xfce4-notifyd do. Prints "ready" once the name is
# owned, then one JSON line per Notify call.
import json
import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
</interface></node>"""
state = {"id": 0}


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
        return
    if method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "joltmate", "1", "1.2")))
        return
    app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
    state["id"] += 1
    print(json.dumps({"app": app, "icon": icon, "summary": summary, "body": body,
                      "desktopEntry": hints.get("desktop-entry", "")}), flush=True)
    invocation.return_value(GLib.Variant("(u)", (state["id"],)))


def on_bus(conn, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call)


def on_name(conn, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *a: sys.exit(1))
GLib.MainLoop().run()
