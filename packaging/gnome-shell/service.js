// Joltmate's window control inside GNOME Shell: a small D-Bus object on the Shell's own
// session connection. Shared by both forms of the extension (extension-legacy.js for GNOME
// 43-44, extension-module.js for 45 and later), which give it Gio, GLib, Meta, Shell, St,
// Main and PanelMenu. It answers only the process that owns Joltmate's bus name, and it
// never tells window titles.

const JOLTMATE_EXTENSION_VERSION = @JOLTMATE_EXTENSION_VERSION@;
const JOLTMATE_BUS_NAME = 'com.joltmate.Joltmate';
const JOLTMATE_OBJECT_PATH = '/com/joltmate/Joltmate';
const JOLTMATE_SERVICE_PATH = '/com/joltmate/GnomeShell';
const JOLTMATE_SERVICE_INTERFACE = 'com.joltmate.GnomeShell';
const STATUS_NOTIFIER_WATCHER = 'org.kde.StatusNotifierWatcher';

const JOLTMATE_SERVICE_XML = `<node>
  <interface name="${JOLTMATE_SERVICE_INTERFACE}">
    <method name="ListWindows">
      <arg type="aa{sv}" direction="out" name="windows"/>
    </method>
    <method name="Minimize">
      <arg type="at" direction="in" name="ids"/>
      <arg type="at" direction="out" name="changed"/>
    </method>
    <method name="Unminimize">
      <arg type="at" direction="in" name="ids"/>
      <arg type="at" direction="out" name="changed"/>
    </method>
    <method name="Activate">
      <arg type="at" direction="in" name="ids"/>
      <arg type="t" direction="out" name="activated"/>
    </method>
    <method name="ShowDesktop">
      <arg type="b" direction="in" name="show"/>
      <arg type="b" direction="out" name="showing"/>
    </method>
    <property name="ShowingDesktop" type="b" access="read"/>
    <property name="Version" type="u" access="read"/>
  </interface>
</node>`;

// Client windows only: no override-redirect menus or tooltips, nor the Shell's own X11
// window.
function joltmateListedWindows() {
    return global.display.list_all_windows()
        .filter(w => !w.is_override_redirect() &&
            w.get_window_type() !== Meta.WindowType.OVERRIDE_OTHER)
        .sort((a, b) => a.get_stable_sequence() - b.get_stable_sequence());
}

function joltmateDescribe(window, tracker) {
    const app = tracker.get_window_app(window);
    const workspace = window.get_workspace();
    const text = value => new GLib.Variant('s', value ?? '');
    return {
        'id': new GLib.Variant('t', window.get_id()),
        'app-id': text(app ? app.get_id() : ''),
        'wm-class': text(window.get_wm_class()),
        'gtk-application-id': text(window.get_gtk_application_id()),
        'sandboxed-app-id': text(window.get_sandboxed_app_id()),
        'pid': new GLib.Variant('i', window.get_pid()),
        'minimized': new GLib.Variant('b', window.minimized),
        'workspace': new GLib.Variant('i', workspace ? workspace.index() : -1),
        'on-all-workspaces': new GLib.Variant('b', window.is_on_all_workspaces()),
        'skip-taskbar': new GLib.Variant('b', window.is_skip_taskbar()),
        'window-type': new GLib.Variant('u', window.get_window_type()),
        'x11': new GLib.Variant('b', window.get_client_type() === Meta.WindowClientType.X11),
        'focused': new GLib.Variant('b', window.has_focus()),
        'user-time': new GLib.Variant('u', window.get_user_time()),
    };
}

var JoltmateService = class JoltmateService {
    constructor(iconPath) {
        this._iconPath = iconPath;
        this._tracker = Shell.WindowTracker.get_default();
        this._desktopShown = null; // the windows show desktop minimised, bottom first
        this._dbus = Gio.DBusExportedObject.wrapJSObject(JOLTMATE_SERVICE_XML, this);
        this._dbus.export(Gio.DBus.session, JOLTMATE_SERVICE_PATH);
        this._indicator = null;
        this._joltmateRuns = false;
        this._hostRuns = false;
        this._watches = [
            Gio.bus_watch_name(Gio.BusType.SESSION, JOLTMATE_BUS_NAME,
                Gio.BusNameWatcherFlags.NONE,
                () => this._setPresence('_joltmateRuns', true),
                () => this._setPresence('_joltmateRuns', false)),
            Gio.bus_watch_name(Gio.BusType.SESSION, STATUS_NOTIFIER_WATCHER,
                Gio.BusNameWatcherFlags.NONE,
                () => this._setPresence('_hostRuns', true),
                () => this._setPresence('_hostRuns', false)),
        ];
    }

    destroy() {
        for (const watch of this._watches)
            Gio.bus_unwatch_name(watch);
        this._watches = [];
        this._removeIndicator();
        this._dbus.flush();
        this._dbus.unexport();
        this._dbus = null;
        this._desktopShown = null;
    }

    get ShowingDesktop() {
        return this._desktopShown !== null;
    }

    get Version() {
        return JOLTMATE_EXTENSION_VERSION;
    }

    ListWindowsAsync(params, invocation) {
        this._guarded(invocation, () => {
            const windows = joltmateListedWindows().map(w => joltmateDescribe(w, this._tracker));
            return new GLib.Variant('(aa{sv})', [windows]);
        });
    }

    MinimizeAsync([ids], invocation) {
        this._guarded(invocation, () => {
            const changed = this._windowsById(ids)
                .filter(w => !w.minimized && w.can_minimize())
                .map(w => {
                    w.minimize();
                    return w.get_id();
                });
            return new GLib.Variant('(at)', [changed]);
        });
    }

    UnminimizeAsync([ids], invocation) {
        this._guarded(invocation, () => {
            const changed = this._windowsById(ids)
                .filter(w => w.minimized)
                .map(w => {
                    w.unminimize();
                    return w.get_id();
                });
            return new GLib.Variant('(at)', [changed]);
        });
    }

    // Raises the most recently used of the given windows (an application's), on its own
    // workspace; answers its id, or 0 when none of them exists.
    ActivateAsync([ids], invocation) {
        this._guarded(invocation, () => {
            const windows = this._windowsById(ids);
            if (windows.length === 0)
                return new GLib.Variant('(t)', [0]);
            const newest = windows.reduce((a, b) => (b.get_user_time() > a.get_user_time() ? b : a));
            if (newest.minimized)
                newest.unminimize();
            Main.activateWindow(newest);
            return new GLib.Variant('(t)', [newest.get_id()]);
        });
    }

    // GNOME has no "show desktop" mode: the windows of the current workspace are minimised
    // and, on the way back, exactly those come back in their stacking order.
    ShowDesktopAsync([show], invocation) {
        this._guarded(invocation, () => {
            if (show && this._desktopShown === null)
                this._showDesktop();
            else if (!show && this._desktopShown !== null)
                this._restoreDesktop();
            return new GLib.Variant('(b)', [this._desktopShown !== null]);
        });
    }

    _showDesktop() {
        const workspace = global.workspace_manager.get_active_workspace();
        const focused = global.display.focus_window;
        const windows = global.display.sort_windows_by_stacking(
            workspace.list_windows().filter(w => !w.minimized && !w.is_skip_taskbar() &&
                w.can_minimize()));
        this._desktopShown = {
            ids: windows.map(w => w.get_id()),
            focused: focused ? focused.get_id() : 0,
        };
        for (const w of windows)
            w.minimize();
        this._notifyShowingDesktop();
    }

    _restoreDesktop() {
        const {ids, focused} = this._desktopShown;
        this._desktopShown = null;
        const windows = this._windowsById(ids);
        for (const w of windows) {
            if (w.minimized)
                w.unminimize();
        }
        const front = windows.find(w => w.get_id() === focused);
        if (front)
            Main.activateWindow(front);
        this._notifyShowingDesktop();
    }

    _notifyShowingDesktop() {
        this._dbus.emit_property_changed('ShowingDesktop',
            new GLib.Variant('b', this._desktopShown !== null));
    }

    _windowsById(ids) {
        const wanted = new Set(ids.map(Number));
        return joltmateListedWindows().filter(w => wanted.has(w.get_id()));
    }

    // Runs reply() only for the process that owns Joltmate's bus name now, asked of the
    // bus itself on every call: any other client of the session bus gets AccessDenied.
    _guarded(invocation, reply) {
        const sender = invocation.get_sender();
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetNameOwner', new GLib.Variant('(s)', [JOLTMATE_BUS_NAME]),
            new GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 2000, null, (bus, result) => {
                let owner = null;
                try {
                    [owner] = bus.call_finish(result).deepUnpack();
                } catch (e) {
                    owner = null;
                }
                if (owner === null || owner !== sender) {
                    invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                        `Only the owner of ${JOLTMATE_BUS_NAME} may call this`);
                    return;
                }
                try {
                    invocation.return_value(reply());
                } catch (e) {
                    invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', String(e));
                }
            });
    }

    // The top-bar icon stands in for a tray while Joltmate runs and nothing hosts
    // StatusNotifier items.
    _setPresence(field, present) {
        this[field] = present;
        if (this._joltmateRuns && !this._hostRuns)
            this._addIndicator();
        else
            this._removeIndicator();
    }

    _addIndicator() {
        if (this._indicator)
            return;
        this._indicator = new PanelMenu.Button(0.0, 'Joltmate', true);
        this._indicator.add_child(new St.Icon({
            gicon: Gio.icon_new_for_string(this._iconPath),
            style_class: 'system-status-icon',
        }));
        this._indicator.connect('button-press-event', () => this._openPanel());
        this._indicator.connect('touch-event', () => this._openPanel());
        Main.panel.addToStatusArea('joltmate-indicator', this._indicator);
    }

    _removeIndicator() {
        if (!this._indicator)
            return;
        this._indicator.destroy();
        this._indicator = null;
    }

    _openPanel() {
        const [x, y] = global.get_pointer();
        Gio.DBus.session.call(JOLTMATE_BUS_NAME, JOLTMATE_OBJECT_PATH, JOLTMATE_BUS_NAME,
            'OpenPanelAt', new GLib.Variant('(ii)', [x, y]), null, Gio.DBusCallFlags.NONE, 2000,
            null, null);
        return Clutter.EVENT_STOP;
    }
};
