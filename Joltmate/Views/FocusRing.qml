import QtQuick
import QtQuick.Templates as T
import Joltmate.Views

// The keyboard focus, drawn around its control in the accent colour. Shown only for focus
// that came from the keyboard, so a click leaves no ring behind.
Rectangle {
    objectName: "focusRing"
    property Item target: parent
    // A control's visualFocus where it has one (keyboard focus only), else activeFocus.
    readonly property T.Control control: target as T.Control
    property bool shown: control ? control.visualFocus : (target ? target.activeFocus : false)
    property real targetRadius: 6

    x: target === parent ? -3 : target.x - 3
    y: target === parent ? -3 : target.y - 3
    width: target.width + 6
    height: target.height + 6
    radius: targetRadius + 3
    color: "transparent"
    border.width: 2
    border.color: JoltPalette.accent
    visible: shown
    z: 100
}
