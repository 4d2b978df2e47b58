pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// A row of mutually exclusive segments over a list of values.
Rectangle {
    id: control

    property var values: []
    property var titles: []
    // Untranslated names of the segments, for their object names; the titles by default.
    property var keys: titles
    property var value
    signal picked(var value)

    // One stop in the Tab order; the arrow keys move the choice.
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Keys.onPressed: event => {
        const step = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
        if (step === 0)
            return
        const at = control.values.indexOf(control.value)
        const next = Math.min(control.values.length - 1, Math.max(0, at + step))
        if (next !== at)
            control.picked(control.values[next])
        event.accepted = true
    }

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 22
    radius: 6
    color: JoltPalette.segmentTrack
    border.width: 1
    border.color: JoltPalette.hairline

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 2
        spacing: 2

        Repeater {
            model: control.titles
            delegate: Rectangle {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: control.values[index] === control.value

                objectName: "segment_" + (control.keys[index] ?? modelData)
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.checkable: true
                Accessible.checked: selected
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: label.implicitWidth + 24
                radius: 5
                color: selected ? JoltPalette.controlFillPressed : "transparent"

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData
                    font: Theme.callout
                    color: segment.selected ? "white" : JoltPalette.textMuted
                }
                TapHandler {
                    onTapped: control.picked(control.values[segment.index])
                }
            }
        }
    }

    FocusRing {}
}
