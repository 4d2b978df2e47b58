import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The USB trigger: enable, action, direction and "Try trigger".
TriggerCard {
    id: card
    objectName: "usbCard"
    title: qsTr("USB Trigger")
    subtitle: qsTr("Detects USB device plug-in and removal events.")

    readonly property var filterValues: ViewText.filterValues()

    TriggerHeaderRow {
        objectName: "usbHeader"
        symbol: "cable.connector"
        isEnabled: card.trigger.isEnabled
        onEnabledToggled: enabled => card.write(card.current().withEnabled(enabled))
        onTryTriggered: card.tryNow()
        feedback: card.tryFeedback
        feedbackFailed: card.tryFailed
    }
    TriggerMappingRow {
        objectName: "usbMapping"
        eventTitle: ViewText.filterTitle(card.trigger.usbEventFilter)
        eventDetail: qsTr("USB device event")
        actionTitle: ViewText.actionTitle(card.trigger.actionType)
    }
    ActionPickerRow {
        objectName: "usbPicker"
        values: card.pickerValues
        titles: card.pickerTitles
        value: card.trigger.actionType
        onPicked: action => card.pick(action)
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: qsTr("Trigger on")
            font: Theme.styled(Theme.callout, Font.DemiBold)
            color: JoltPalette.textPrimary
        }
        PopupPicker {
            objectName: "directionPicker"
            Accessible.name: qsTr("Trigger on")
            values: card.filterValues
            titles: card.filterValues.map(v => ViewText.filterTitle(v))
            value: card.trigger.usbEventFilter
            onPicked: filter => card.write(card.current().withUsbEventFilter(filter))
        }
        Item { Layout.fillWidth: true }
    }
    Item { Layout.fillHeight: true }
    SourceStatusLine {
        viewModel: card.viewModel
        kind: card.kind
    }
}
