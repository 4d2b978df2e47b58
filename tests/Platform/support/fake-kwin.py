#!/usr/bin/python3
# A stand-in for KWin's scripting: org.kde.KWin on the session bus takes scripts
# (loadScript, start, unloadScript answer as KWin's do) and, on start, does what --answer
# says instead of running the script:
#   never: nothing (a hung KWin); kwin: calls the script's answer back with [1, 2] as KWin
#   would, from the connection owning org.kde.KWin; stranger: the same call, token and all,
#   from another connection.
# Prints "ready", then one line per call.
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


def answer_script(conn):
    source = open(scripts.pop()).read()
    request = json.loads(re.search(r"^var request = (.*);$", source, re.M).group(1))
    service, path, iface = re.search(r'callDBus\("([^"]+)", "([^"]+)", "([^"]+)"',
                                     source).groups()
    if args.answer == "stranger":
        conn = Gio.DBusConnection.new_for_address_sync(
            Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    conn.call_sync(service, path, iface, "report",
                   GLib.Variant("(ss)", (request["token"], "[1,2]")), None,
                   Gio.DBusCallFlags.NONE, 2000, None)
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
            GLib.idle_add(answer_script, conn)


conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
conn.register_object("/Scripting", info, on_call, None, None)
Gio.bus_own_name_on_connection(conn, "org.kde.KWin", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("ready", flush=True), lambda *a: os._exit(1))
GLib.MainLoop().run()
