import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Joltmate.Views

// The script file the shell script action runs.
SettingsCard {
    id: card
    objectName: "shellScriptCard"
    title: qsTr("Shell Script")
    subtitle: qsTr("Run a local executable script on trigger.")

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config

    // The file panel's confirmed choice.
    function shellScriptChosen(path) {
        viewModel.setShellScriptPath(path)
    }

    FileDialog {
        id: shellScriptDialog
        title: qsTr("Choose Shell Script")
        nameFilters: [qsTr("All files (*)")]
        onAccepted: card.shellScriptChosen(ViewText.localPath(selectedFile))
    }

    RowLayout {
        Layout.fillWidth: true
        StatusBadge { configured: card.config.shellScriptPath.length > 0 }
        Item { Layout.fillWidth: true }
    }
    FileSelectionRow {
        objectName: "shellScriptRow"
        placeholder: qsTr("No file selected")
        value: card.config.shellScriptPath
        onActivated: shellScriptDialog.open()
    }
    WarningLine { text: qsTr("Script must include execute permission, such as chmod +x.") }
}
