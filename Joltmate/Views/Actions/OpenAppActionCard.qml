import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// The application to launch or focus.
SettingsCard {
    id: card
    objectName: "openAppCard"
    title: "Open App"
    subtitle: "Launch or focus a selected application."

    required property QtObject viewModel
    readonly property QtObject config: viewModel.config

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
        placeholder: "No app selected"
        value: ViewText.applicationNameOf(card.config.openAppPath)
        onActivated: applicationDialog.open()
    }
    Text {
        text: "Launches the app, or brings it to the front if already running."
        font: Theme.callout
        color: JoltPalette.textMuted
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
    }
}
