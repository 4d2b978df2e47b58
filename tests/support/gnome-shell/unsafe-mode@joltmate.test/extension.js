// For the rig's GNOME Shell only: lets the tests read and change windows through
// org.gnome.Shell.Eval, independently of Joltmate's extension.
/* exported init */
class UnsafeMode {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new UnsafeMode();
}
