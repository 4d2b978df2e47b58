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

    // One stop in the Tab order, on the chosen segment; the arrow keys move the choice and
    // the focus with it, so a screen reader reads out each segment as it is chosen.
    Accessible.role: Accessible.PageTabList
    function step(by) {
        const at = control.values.indexOf(control.value)
        const next = Math.min(control.values.length - 1, Math.max(0, at + by))
        if (next !== at)
            control.picked(control.values[next])
        // Once the page has written the choice back.
        Qt.callLater(control.focusChosen)
    }
    function focusChosen() {
        const chosen = segments.itemAt(Math.max(0, control.values.indexOf(control.value)))
        if (chosen)
            chosen.forceActiveFocus(Qt.TabFocusReason)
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
            id: segments
            model: control.titles
            delegate: Rectangle {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: control.values[index] === control.value

                objectName: "segment_" + (control.keys[index] ?? modelData)
                // The first one stands in while nothing is chosen. Qt keeps the stop of the
                // item that has the focus: it goes once the focus has moved on.
                activeFocusOnTab: selected || activeFocus
                                  || (index === 0 && control.values.indexOf(control.value) < 0)
                Keys.onPressed: event => {
                    const by = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
                    if (by === 0)
                        return
                    control.step(by)
                    event.accepted = true
                }
                Keys.onSpacePressed: control.picked(control.values[segment.index])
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
                FocusRing { targetRadius: 5 }
            }
        }
    }
}
