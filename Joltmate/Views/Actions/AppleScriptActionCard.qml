import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// The script the script action runs: a file, or text typed here.
SettingsCard {
    id: card
    objectName: "appleScriptCard"
    title: ViewText.scriptActionTitle
    subtitle: ViewText.scriptCardSubtitle

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config

    // The file panel's confirmed choice.
    function appleScriptFileChosen(path) {
        viewModel.setAppleScriptSource(true, path, config.appleScriptInlineText)
    }

    DesktopFileDialog {
        id: appleScriptDialog
        viewModel: card.viewModel
        title: qsTr("Choose Script File")
        nameFilters: [qsTr("Scripts (*.js *.txt)"), qsTr("All files (*)")]
        folder: card.config.appleScriptFilePath
        onChosen: path => card.appleScriptFileChosen(path)
    }

    RowLayout {
        Layout.fillWidth: true
        StatusBadge {
            configured: card.config.appleScriptSourceIsFile
                        ? card.config.appleScriptFilePath.length > 0
                        : card.config.appleScriptInlineText.length > 0
        }
        Item { Layout.fillWidth: true }
    }
    RowLayout {
        spacing: 8
        Text {
            text: qsTr("Source")
            font: Theme.body
            color: JoltPalette.textPrimary
        }
        SegmentedControl {
            objectName: "appleScriptSource"
            Accessible.name: qsTr("Source")
            values: [true, false]
            keys: ["File", "Inline text"]
            titles: [qsTr("File"), qsTr("Inline text")]
            value: card.config.appleScriptSourceIsFile
            onPicked: isFile => card.viewModel.setAppleScriptSource(
                          isFile, card.config.appleScriptFilePath,
                          card.config.appleScriptInlineText)
        }
    }
    FileSelectionRow {
        objectName: "appleScriptRow"
        visible: card.config.appleScriptSourceIsFile
        placeholder: qsTr("No file selected")
        value: card.config.appleScriptFilePath
        onActivated: appleScriptDialog.open()
    }
    // A fixed height that scrolls: a long script keeps the warning below it inside the card.
    Rectangle {
        visible: !card.config.appleScriptSourceIsFile
        Layout.fillWidth: true
        implicitHeight: 72
        radius: 8
        color: JoltPalette.rowFill
        border.width: 1
        border.color: JoltPalette.hairline
        clip: true

        ScrollView {
            id: editorScroll
            anchors.fill: parent
            // Named for screen readers; placed as the style places its own.
            ScrollBar.vertical: ScrollBar {
                parent: editorScroll
                x: editorScroll.mirrored ? 0 : editorScroll.width - width
                y: editorScroll.topPadding
                height: editorScroll.availableHeight
                Accessible.name: qsTr("Script text")
            }
            // The text wraps: nothing to scroll sideways.
            ScrollBar.horizontal: ScrollBar {
                policy: ScrollBar.AlwaysOff
                Accessible.name: qsTr("Script text")
            }

            TextArea {
                id: editor
                objectName: "inlineEditor"
                Accessible.name: qsTr("Script text")
                padding: 8
                background: null
                color: JoltPalette.textPrimary
                selectionColor: JoltPalette.accent
                font: Theme.styled(Theme.callout, undefined, true)
                wrapMode: TextEdit.Wrap
                text: card.config.appleScriptInlineText
                // Stored keystroke by keystroke.
                onTextChanged: {
                    if (text !== card.config.appleScriptInlineText)
                        card.viewModel.setAppleScriptSource(
                            false, card.config.appleScriptFilePath, text)
                }
            }
        }
    }
    WarningLine {
        objectName: "scriptWarning"
        text: ViewText.appleScriptWarning
    }
}
