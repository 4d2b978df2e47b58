#!/usr/bin/python3
# A stand-in for xdg-desktop-portal's FileChooser (org.freedesktop.portal.Desktop on the
# session bus), answering as the portal does: the call returns the request's object path
# (built from the caller's name and its handle_token), then Response comes on that path.
# What the dialog "chooses" is read at each call from the file named by --answer: a path,
# or "cancel". Prints "ready", then one JSON line per call with what the caller asked.
import argparse
import json
import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.portal.FileChooser">
  <method name="OpenFile">
    <arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
  </method>
  <method name="SaveFile">
    <arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
  </method>
  <property name="version" type="u" access="read"/>
</interface></node>"""

parser = argparse.ArgumentParser()
parser.add_argument("--answer", required=True)
args = parser.parse_args()


def text(value):
    if isinstance(value, (bytes, bytearray, list)):
        return bytes(value).rstrip(b"\0").decode()
    return value


def on_call(conn, sender, path, iface, method, params, invocation):
    parent, title, options = params.unpack()
    token = options.get("handle_token", "t")
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (
        sender[1:].replace(".", "_"), token)
    print(json.dumps({
        "method": method, "parent": parent, "title": title,
        "acceptLabel": options.get("accept_label", ""),
        "currentName": options.get("current_name", ""),
        "currentFolder": text(options.get("current_folder", b"")),
        "filters": options.get("filters", []),
        "modal": options.get("modal", None),
    }), flush=True)
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    with open(args.answer) as f:
        answer = f.read().strip()

    def respond():
        if answer == "cancel":
            body = GLib.Variant("(ua{sv})", (1, {}))
        else:
            uri = GLib.filename_to_uri(answer, None)
            body = GLib.Variant("(ua{sv})", (0, {"uris": GLib.Variant("as", [uri])}))
        conn.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response", body)
        return False
    GLib.timeout_add(50, respond)


def get_property(conn, sender, path, iface, name):
    return GLib.Variant("u", 3)


def on_bus(conn, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], on_call,
                         get_property, None)


def on_name(conn, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *a: sys.exit(1))
GLib.MainLoop().run()
