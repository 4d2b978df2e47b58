pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// One card per trigger kind, in the catalog's order, the device rules under them, and the
// alert for a picked action that still needs its input.
Item {
    id: page

    required property AppViewModel viewModel
    // The window's selected tab as its raw value; writing goes through selectedTabWritten.
    property int selectedTab
    signal selectedTabWritten(int value)
    property bool showScriptAlert: false
    property string alertMessage: ""
    readonly property int triggerCardHeight: Theme.triggerCardHeight
    // The window scrolls the page where it is shorter than its cards.
    implicitHeight: triggerGrid.implicitHeight

    // Warns about a picked kind that still needs its input; never reverts the pick.
    function actionValidation(kind) {
        const message = ViewText.actionValidation(kind, viewModel.config)
        if (message.length === 0)
            return
        alertMessage = message
        showScriptAlert = true
    }

    GridLayout {
        id: triggerGrid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        columns: 2
        columnSpacing: 16
        rowSpacing: 16
        // Under the open sheet nothing is in reach: not by Tab, nor by a screen reader.
        enabled: !addDeviceSheet.opened

        // One card per trigger kind, each its own component (Triggers/).
        Repeater {
            model: ViewText.triggerKinds()

            Loader {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 10
                Layout.alignment: Qt.AlignTop
                Layout.preferredHeight: page.triggerCardHeight
                Layout.minimumHeight: page.triggerCardHeight
                Layout.maximumHeight: page.triggerCardHeight
                Component.onCompleted: setSource(Qt.resolvedUrl("Triggers/" + modelData.card + ".qml"), {
                    viewModel: page.viewModel,
                    kind: modelData.kind,
                    fixedHeight: page.triggerCardHeight,
                    fillsHeight: true
                })
                onLoaded: (item as TriggerCard).actionPicked.connect(page.actionValidation)
            }
        }

        // Under both trigger cards, across the page.
        DeviceRulesCard {
            objectName: "deviceRulesCard"
            viewModel: page.viewModel
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            onActionPicked: action => page.actionValidation(action)
            onAddDeviceRequested: addDeviceSheet.open()
        }
    }

    AddDeviceSheet {
        id: addDeviceSheet
        book: page.viewModel.deviceRules
        defaultAction: page.viewModel.triggerSettings.config("usb").actionType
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
