import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// A device offered for a new rule: its name, ids and serial, the one-click preset and "Add".
Rectangle {
    id: row

    property var device: ({})
    signal addRequested()
    signal lockPresetRequested()

    // Each offer's "Add" read with the device it adds.
    Accessible.role: Accessible.Grouping
    Accessible.name: device.name || ""
    Layout.fillWidth: true
    implicitHeight: 44
    radius: 8
    color: JoltPalette.rowFill

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 8
        spacing: 8

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                objectName: "deviceName"
                Layout.fillWidth: true
                text: row.device.name || ""
                font: Theme.styled(Theme.callout, Font.DemiBold)
                color: JoltPalette.textPrimary
                elide: Text.ElideRight
                // Names and serials come from the device: never read as markup.
                textFormat: Text.PlainText
            }
            Text {
                Layout.fillWidth: true
                text: (row.device.ids || "") + (row.device.serial ? " \u00b7 " + qsTr("serial %1").arg(row.device.serial) : "")
                font: Theme.caption
                color: JoltPalette.textMuted
                elide: Text.ElideRight
                // Names and serials come from the device: never read as markup.
                textFormat: Text.PlainText
            }
        }
        BorderedButton {
            objectName: "lockPresetButton"
            text: qsTr("Lock the screen when it is removed")
            font: Theme.callout
            onClicked: row.lockPresetRequested()
        }
        ProminentButton {
            objectName: "addButton"
            text: qsTr("Add")
            onClicked: row.addRequested()
        }
    }
}
