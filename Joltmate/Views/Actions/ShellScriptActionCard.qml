import QtQuick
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

    DesktopFileDialog {
        id: shellScriptDialog
        viewModel: card.viewModel
        title: qsTr("Choose Shell Script")
        nameFilters: [qsTr("All files (*)")]
        folder: card.config.shellScriptPath
        onChosen: path => card.shellScriptChosen(path)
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
    WarningLine {
        // The command is never split over two lines.
        text: qsTr("Script must include execute permission, such as chmod +x.")
                  .replace("chmod +x", "chmod\u00a0+x")
    }
}
