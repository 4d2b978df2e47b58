#!/usr/bin/python3
# A KWin that has hung its scripting: org.kde.KWin on the session bus takes scripts
# (loadScript, start, unloadScript answer as KWin's do) but never runs one, so no script
# ever calls back. Prints "ready", then one line per call.
import os

from gi.repository import Gio, GLib

XML = """<node><interface name="org.kde.kwin.Scripting">
  <method name="loadScript">
    <arg type="s" name="filePath" direction="in"/>
    <arg type="s" name="pluginName" direction="in"/>
    <arg type="i" direction="out"/>
  </method>
  <method name="start"/>
  <method name="unloadScript">
    <arg type="s" name="pluginName" direction="in"/>
    <arg type="b" direction="out"/>
  </method>
</interface></node>"""


def on_call(conn, sender, path, iface, method, params, invocation):
    print(method, flush=True)
    if method == "loadScript":
        invocation.return_value(GLib.Variant("(i)", (0,)))
    elif method == "unloadScript":
        invocation.return_value(GLib.Variant("(b)", (True,)))
    else:
        invocation.return_value(None)


conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
conn.register_object("/Scripting", info, on_call, None, None)
Gio.bus_own_name_on_connection(conn, "org.kde.KWin", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("ready", flush=True), lambda *a: os._exit(1))
GLib.MainLoop().run()
