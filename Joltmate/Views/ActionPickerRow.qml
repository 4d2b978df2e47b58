import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// "Action" and a pop-up menu of the action kinds.
RowLayout {
    id: row

    property alias values: picker.values
    property alias titles: picker.titles
    property alias value: picker.value
    signal picked(var value)

    Layout.fillWidth: true
    spacing: 8

    Text {
        text: qsTr("Action")
        font: Theme.body
        color: JoltPalette.textPrimary
    }
    PopupPicker {
        id: picker
        objectName: "picker"
        Accessible.name: qsTr("Action")
        onPicked: v => row.picked(v)
    }
    Item { Layout.fillWidth: true }
}
