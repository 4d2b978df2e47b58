#!/usr/bin/python3
# A plain GTK 3 client for the GNOME tests: `gtk-window.py APP_ID` shows one window whose
# Wayland app_id (GTK takes the program name) is APP_ID, and runs until killed.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

GLib.set_prgname(sys.argv[1])
window = Gtk.Window(title=sys.argv[1])
window.set_default_size(200, 150)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
