import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The application to launch or focus.
SettingsCard {
    id: card
    objectName: "openAppCard"
    title: qsTr("Open App")
    subtitle: qsTr("Launch or focus a selected application.")

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config

    // The file panel's confirmed choice.
    function applicationChosen(path) {
        viewModel.setOpenApp(path, ViewText.applicationIdentifier(path))
    }

    DesktopFileDialog {
        id: applicationDialog
        viewModel: card.viewModel
        title: qsTr("Choose Application")
        nameFilters: [qsTr("Applications (*.desktop)")]
        folder: card.config.openAppPath.length > 0 ? card.config.openAppPath
                                                    : "/usr/share/applications"
        onChosen: path => card.applicationChosen(path)
    }

    RowLayout {
        Layout.fillWidth: true
        StatusBadge { configured: card.config.openAppPath.length > 0 }
        Item { Layout.fillWidth: true }
    }
    FileSelectionRow {
        objectName: "appRow"
        placeholder: qsTr("No app selected")
        value: ViewText.applicationNameOf(card.config.openAppPath)
        onActivated: applicationDialog.open()
    }
    Text {
        text: qsTr("Launches the app, or brings it to the front if already running.")
        font: Theme.callout
        color: JoltPalette.textMuted
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
    }
}
