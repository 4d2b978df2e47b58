import QtQuick
import QtQuick.Controls.Basic
import Joltmate.Views

// A switch without a visible label, tinted with the accent colour.
Switch {
    id: control

    padding: 0
    implicitWidth: 38
    implicitHeight: 22
    indicator: Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? JoltPalette.accent : JoltPalette.trackFill
        border.width: 1
        border.color: control.checked ? JoltPalette.accentStrong : JoltPalette.hairline

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: null
    Accessible.role: Accessible.CheckBox

    FocusRing { targetRadius: control.height / 2 }
}
