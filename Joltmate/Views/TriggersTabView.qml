import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The slap and USB cards: enable, action, USB direction and "Try trigger", each change
// assigned back to the coordinator's mapping as a changed copy.
Item {
    id: page

    required property QtObject viewModel
    // The window's selected tab as its raw value; writing goes through selectedTabWritten.
    property int selectedTab
    signal selectedTabWritten(int value)
    property bool showScriptAlert: false
    property string alertMessage: ""
    readonly property int triggerCardHeight: Theme.triggerCardHeight

    readonly property var settings: viewModel.triggerSettings
    readonly property var pickerValues: ViewText.actionPickerValues()
    readonly property var pickerTitles: pickerValues.map(v => ViewText.actionTitle(v))
    readonly property var filterValues: ViewText.filterValues()

    function writeSlap(config) {
        viewModel.triggerSettings = viewModel.triggerSettings.withSlap(config)
    }
    function writeUsb(config) {
        viewModel.triggerSettings = viewModel.triggerSettings.withUsb(config)
    }
    // Warns about a picked kind that still needs its input; never reverts the pick.
    function actionValidation(kind) {
        const message = ViewText.actionValidation(kind, viewModel.config)
        if (message.length === 0)
            return
        alertMessage = message
        showScriptAlert = true
    }

    GridLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        columns: 2
        columnSpacing: 16
        rowSpacing: 16

        SettingsCard {
            objectName: "slapCard"
            title: qsTr("Slap Trigger")
            subtitle: ViewText.slapTriggerSubtitle
            fixedHeight: page.triggerCardHeight
            fillsHeight: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 10
            Layout.alignment: Qt.AlignTop

            TriggerHeaderRow {
                objectName: "slapHeader"
                symbol: "hand.raised.fill"
                isEnabled: page.settings.slap.isEnabled
                onEnabledToggled: enabled => page.writeSlap(page.viewModel.triggerSettings.slap.withEnabled(enabled))
                onTryTriggered: page.viewModel.tryAction(page.viewModel.triggerSettings.slap.actionType)
            }
            TriggerMappingRow {
                objectName: "slapMapping"
                eventTitle: qsTr("Physical slap")
                eventDetail: qsTr("Accelerometer event")
                actionTitle: ViewText.actionTitle(page.settings.slap.actionType)
            }
            ActionPickerRow {
                objectName: "slapPicker"
                values: page.pickerValues
                titles: page.pickerTitles
                value: page.settings.slap.actionType
                onPicked: kind => {
                    page.writeSlap(page.viewModel.triggerSettings.slap.withActionType(kind))
                    page.actionValidation(kind)
                }
            }
            Item { Layout.fillHeight: true }
            SourceStatusLine {
                viewModel: page.viewModel
                source: SourceStatus.Slap
            }
        }

        SettingsCard {
            objectName: "usbCard"
            title: qsTr("USB Trigger")
            subtitle: qsTr("Detects USB device plug-in and removal events.")
            fixedHeight: page.triggerCardHeight
            fillsHeight: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 10
            Layout.alignment: Qt.AlignTop

            TriggerHeaderRow {
                objectName: "usbHeader"
                symbol: "cable.connector"
                isEnabled: page.settings.usb.isEnabled
                onEnabledToggled: enabled => page.writeUsb(page.viewModel.triggerSettings.usb.withEnabled(enabled))
                onTryTriggered: page.viewModel.tryAction(page.viewModel.triggerSettings.usb.actionType)
            }
            TriggerMappingRow {
                objectName: "usbMapping"
                eventTitle: ViewText.filterTitle(page.settings.usb.usbEventFilter)
                eventDetail: qsTr("USB device event")
                actionTitle: ViewText.actionTitle(page.settings.usb.actionType)
            }
            ActionPickerRow {
                objectName: "usbPicker"
                values: page.pickerValues
                titles: page.pickerTitles
                value: page.settings.usb.actionType
                onPicked: kind => {
                    page.writeUsb(page.viewModel.triggerSettings.usb.withActionType(kind))
                    page.actionValidation(kind)
                }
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
                    values: page.filterValues
                    titles: page.filterValues.map(v => ViewText.filterTitle(v))
                    value: page.settings.usb.usbEventFilter
                    onPicked: filter => page.writeUsb(page.viewModel.triggerSettings.usb.withUsbEventFilter(filter))
                }
                Item { Layout.fillWidth: true }
            }
            Item { Layout.fillHeight: true }
            SourceStatusLine {
                viewModel: page.viewModel
                source: SourceStatus.Usb
            }
        }
    }

    AlertDialog {
        id: alert
        objectName: "scriptAlert"
        title: qsTr("Script Not Configured")
        message: page.alertMessage
        acceptTitle: qsTr("Go to Actions")
        visible: page.showScriptAlert
        onAccepted: page.selectedTabWritten(SettingsTab.Case.Actions)
        onClosed: page.showScriptAlert = false
    }
}
