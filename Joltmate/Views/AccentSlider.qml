import QtQuick
import QtQuick.Controls.Basic
import Joltmate.Views

// A continuous slider tinted with the accent colour. Dragging stays continuous; the
// keyboard steps by keyStep (the value's displayed precision), Page Up/Down by ten steps.
Slider {
    id: control

    property real keyStep: (to - from) / 100

    function stepBy(steps) {
        const stepped = Math.round((value + steps * keyStep) / keyStep) * keyStep
        const next = Math.min(to, Math.max(from, stepped))
        if (next === value)
            return
        value = next
        moved()
    }

    Keys.onPressed: event => {
        const steps = {
            [Qt.Key_Left]: -1, [Qt.Key_Down]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: 1,
            [Qt.Key_PageDown]: -10, [Qt.Key_PageUp]: 10
        }[event.key]
        if (steps !== undefined) {
            stepBy(steps)
            event.accepted = true
        } else if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
            value = event.key === Qt.Key_Home ? from : to
            moved()
            event.accepted = true
        }
    }
    Accessible.role: Accessible.Slider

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

    FocusRing { targetRadius: 4 }
}
