pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// Device rules: this device, this action. They answer a device's events before the USB
// trigger's mapping does.
SettingsCard {
    id: card
    objectName: "deviceRulesCard"
    title: qsTr("Device Rules")
    subtitle: qsTr("Run an action when one particular device is plugged in or removed, instead of the USB trigger's action.")

    required property AppViewModel viewModel
    readonly property DeviceRuleBook book: viewModel.deviceRules
    readonly property var pickerValues: ViewText.actionPickerValues()
    readonly property var filterValues: ViewText.filterValues()
    // A new action was picked: the page warns when it still needs its input.
    signal actionPicked(int action)
    // "Add Device…": the page shows its sheet over everything.
    signal addDeviceRequested()

    function openAddDevice() {
        addDeviceRequested()
    }

    Text {
        objectName: "noRules"
        visible: card.book.rules.length === 0
        text: qsTr("No device rules yet: add a device to run its own action.")
        font: Theme.callout
        color: JoltPalette.textDim
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        visible: card.book.rules.length > 0
        Repeater {
            model: card.book.rules
            DeviceRuleRow {
                book: card.book
                pickerValues: card.pickerValues
                filterValues: card.filterValues
                onActionPicked: action => card.actionPicked(action)
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        BorderedButton {
            objectName: "addDeviceButton"
            text: qsTr("Add Device…")
            onClicked: card.openAddDevice()
        }
        Item { Layout.fillWidth: true }
    }
}
