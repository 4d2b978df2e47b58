import QtQuick
import QtQuick.Controls.Basic
import Joltmate.Views

// A continuous slider tinted with the accent colour.
Slider {
    id: control

    implicitHeight: 22
    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: JoltPalette.trackFill

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: JoltPalette.accent
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 18
        height: 18
        radius: 9
        color: control.pressed ? JoltPalette.knobFillPressed : JoltPalette.knobFill
        border.color: JoltPalette.knobStroke
    }
}
