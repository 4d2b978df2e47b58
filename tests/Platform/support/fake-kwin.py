#!/usr/bin/python3
# A stand-in for KWin's scripting: org.kde.KWin on the session bus takes scripts
# (loadScript, start, unloadScript answer as KWin's do) and, on start, does what --answer
# says instead of running the script:
#   never: nothing (a hung KWin); kwin: asks the script's object for work as the script
#   would, from the connection owning org.kde.KWin, and answers it with [1, 2]; stranger:
#   the same answer, token and all, from another connection.
# Prints "ready", then one line per call to /Scripting.
import argparse
import json
import os
import re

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


parser = argparse.ArgumentParser()
parser.add_argument("--answer", default="never")
args = parser.parse_args()
scripts = []


def serve(conn):
    source = open(scripts[-1]).read()
    me = json.loads(re.search(r"^var me = (.*);$", source, re.M).group(1))
    where = (me["service"], me["path"], me["interface"], "next")

    def on_work(conn, result):
        token = conn.call_finish(result).unpack()[0]
        if not token:
            return
        answer = GLib.Variant("(ssss)", (me["name"], token, "[1,2]", ""))
        if args.answer == "stranger":
            stranger = Gio.DBusConnection.new_for_address_sync(
                Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            try:
                stranger.call_sync(*where, answer, None, Gio.DBusCallFlags.NONE, 2000, None)
            except GLib.Error as error:
                print("refused:", error.message, flush=True)
        else:
            # The answer asks for the next work too: held until there is some.
            conn.call(*where, answer, GLib.VariantType("(sss)"), Gio.DBusCallFlags.NONE, -1,
                      None, on_work)

    first = GLib.Variant("(ssss)", (me["name"], "", "", ""))
    conn.call(*where, first, GLib.VariantType("(sss)"), Gio.DBusCallFlags.NONE, -1, None,
              on_work)
    return False


def on_call(conn, sender, path, iface, method, params, invocation):
    print(method, flush=True)
    if method == "loadScript":
        scripts.append(params.unpack()[0])
        invocation.return_value(GLib.Variant("(i)", (0,)))
    elif method == "unloadScript":
        invocation.return_value(GLib.Variant("(b)", (True,)))
    else:
        invocation.return_value(None)
        if args.answer != "never":
            GLib.idle_add(serve, conn)


conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
conn.register_object("/Scripting", info, on_call, None, None)
Gio.bus_own_name_on_connection(conn, "org.kde.KWin", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("ready", flush=True), lambda *a: os._exit(1))
GLib.MainLoop().run()
