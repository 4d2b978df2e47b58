import QtQuick
import QtQuick.Controls.Basic
import Joltmate.Views

// The platform's bordered button, in the interface's dark colours.
Button {
    id: control

    font: Theme.body
    padding: 6
    leftPadding: 12
    rightPadding: 12
    contentItem: Text {
        text: control.text
        font: control.font
        color: JoltPalette.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 26
        radius: 6
        color: control.down ? JoltPalette.borderedFillPressed : JoltPalette.borderedFill
        border.width: 1
        border.color: JoltPalette.hairline
    }
    Accessible.role: Accessible.Button
    Accessible.name: text

    FocusRing {}
}
