pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// "Add Device…": the USB devices connected now (hubs left out), or the next one plugged in.
// Choosing one adds its rule and closes the sheet.
Rectangle {
    id: sheet
    objectName: "addDeviceSheet"

    property DeviceRuleBook book
    // What "Add" starts a rule with: runs on plug-in, with the USB trigger's action.
    property int defaultAction: 0
    readonly property bool opened: visible
    // Read each time the sheet opens.
    readonly property var devices: visible && book ? book.connectedDevices() : []

    function open() {
        visible = true
        // The keyboard starts in the sheet: Tab reaches its controls, Esc closes it.
        forceActiveFocus(Qt.PopupFocusReason)
    }
    function close() {
        visible = false
        book.cancelCapture()
    }
    function choose(device, lockPreset) {
        if (lockPreset)
            book.addLockOnRemoval(device)
        else
            book.add(device, 0, defaultAction)
        close()
    }

    // Over the whole page, dimming it; clicks outside the sheet do nothing.
    anchors.fill: parent
    visible: false
    z: 10
    color: JoltPalette.scrim
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Add Device")
    // Esc closes the sheet, not the window its shortcut would close.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
    Keys.onEscapePressed: close()

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Rectangle {
        id: panel
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        width: 600
        height: body.implicitHeight + 40
        color: JoltPalette.sheetBackground
        radius: 12
        border.color: JoltPalette.hairline

        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 20
            spacing: 8

            Text {
                text: qsTr("Add Device")
                font: Theme.styled(Theme.headline, Font.Bold)
                color: JoltPalette.textPrimary
                Layout.bottomMargin: 6
            }
            Text {
                text: qsTr("Connected now")
                font: Theme.styled(Theme.callout, Font.DemiBold)
                color: JoltPalette.textMuted
            }
            Text {
                id: noDevicesText
                objectName: "noDevices"
                visible: sheet.devices.length === 0
                text: qsTr("No USB devices are connected, apart from hubs.")
                font: Theme.callout
                color: JoltPalette.textDim
            }
            Repeater {
                id: deviceRepeater
                model: sheet.devices
                DeviceChoiceRow {
                    id: choice
                    required property int index
                    required property var modelData
                    objectName: "connectedDevice" + index
                    device: modelData
                    onAddRequested: sheet.choose(choice.modelData, false)
                    onLockPresetRequested: sheet.choose(choice.modelData, true)
                }
            }
            Divider { Layout.fillWidth: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                BorderedButton {
                    objectName: "captureButton"
                    text: sheet.book.isCapturing ? qsTr("Cancel") : qsTr("Plug in a device now…")
                    onClicked: sheet.book.isCapturing ? sheet.book.cancelCapture() : sheet.book.captureNextPlug()
                }
                Text {
                    objectName: "captureMessage"
                    Layout.fillWidth: true
                    text: sheet.book.captureMessage
                    font: Theme.callout
                    color: sheet.book.isCapturing ? JoltPalette.textMuted : JoltPalette.warningText
                    wrapMode: Text.WordWrap
                }
            }
            DeviceChoiceRow {
                objectName: "capturedDevice"
                visible: sheet.book.hasCapturedDevice
                device: sheet.book.capturedDevice
                onAddRequested: sheet.choose(device, false)
                onLockPresetRequested: sheet.choose(device, true)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Item { Layout.fillWidth: true }
                BorderedButton {
                    objectName: "doneButton"
                    text: qsTr("Done")
                    onClicked: sheet.close()
                }
            }
        }
    }
}
