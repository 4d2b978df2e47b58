import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// The inputs of the actions that need one, and what the other four do. Every change
// goes through the coordinator's setters, except the built-in sound menu, which loads its
// pick straight into the sound action and plays it once.
Item {
    id: page

    enum SoundMode { Bundled, CustomFile }

    required property QtObject viewModel
    readonly property QtObject config: viewModel.config
    property int soundMode: ActionsTabView.SoundMode.Bundled
    property int selectedBundledSound: -1
    property bool didAppear: false
    readonly property int actionCardHeight: Theme.actionCardHeight

    // Appearance: the sound list, the default sound in the menu, the input that matches
    // the stored path, and the preview armed 0.3 s later. The mode is set before the
    // selection so that a stored custom path replaces the menu before it could load.
    Component.onCompleted: {
        soundMenu.reload()
        soundMode = config.soundFilePath.length > 0 ? ActionsTabView.SoundMode.CustomFile
                                                     : ActionsTabView.SoundMode.Bundled
        selectedBundledSound = soundMenu.defaultIndex
        previewGate.start()
    }
    onSelectedBundledSoundChanged: {
        if (soundMode === ActionsTabView.SoundMode.Bundled && selectedBundledSound >= 0)
            soundMenu.choose(selectedBundledSound, didAppear)
    }

    // The confirmed choices of the four file panels.
    function soundFileChosen(path) {
        viewModel.setSoundFile(path)
        soundMode = ActionsTabView.SoundMode.CustomFile
    }
    function applicationChosen(path) {
        viewModel.setOpenApp(path, ViewText.applicationIdentifier(path))
    }
    function shellScriptChosen(path) {
        viewModel.setShellScriptPath(path)
    }
    function appleScriptFileChosen(path) {
        viewModel.setAppleScriptSource(true, path, config.appleScriptInlineText)
    }

    // Shows the last row of cards (the screenshots look at both ends).
    function scrollToEnd() {
        scroll.contentItem.contentY = Math.max(0, scroll.contentItem.contentHeight - scroll.height)
    }

    Timer {
        id: previewGate
        interval: 300
        onTriggered: page.didAppear = true
    }
    SoundMenu {
        id: soundMenu
        viewModel: page.viewModel
    }

    DesktopFileDialog {
        id: soundDialog
        viewModel: page.viewModel
        title: qsTr("Choose Sound File")
        nameFilters: [qsTr("Audio files (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)")]
        folder: page.config.soundFilePath
        onChosen: path => page.soundFileChosen(path)
    }
    DesktopFileDialog {
        id: applicationDialog
        viewModel: page.viewModel
        title: qsTr("Choose Application")
        nameFilters: [qsTr("Applications (*.desktop)")]
        folder: page.config.openAppPath.length > 0 ? page.config.openAppPath : "/usr/share/applications"
        onChosen: path => page.applicationChosen(path)
    }
    DesktopFileDialog {
        id: shellScriptDialog
        viewModel: page.viewModel
        title: qsTr("Choose Shell Script")
        nameFilters: [qsTr("All files (*)")]
        folder: page.config.shellScriptPath
        onChosen: path => page.shellScriptChosen(path)
    }
    DesktopFileDialog {
        id: appleScriptDialog
        viewModel: page.viewModel
        title: qsTr("Choose Script File")
        nameFilters: [qsTr("Scripts (*.js *.txt)"), qsTr("All files (*)")]
        folder: page.config.appleScriptFilePath
        onChosen: path => page.appleScriptFileChosen(path)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        GridLayout {
            width: scroll.availableWidth
            columns: 2
            columnSpacing: 16
            rowSpacing: 16

            SettingsCard {
                objectName: "soundCard"
                title: "Play Sound"
                subtitle: "Play a bundled sound or a custom audio file."
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1

                RowLayout {
                    Layout.fillWidth: true
                    ActionIcon { symbol: "speaker.wave.2.fill" }
                    Item { Layout.fillWidth: true }
                }
                SegmentedControl {
                    objectName: "soundSource"
                    Accessible.name: "Sound Source"
                    values: [ActionsTabView.SoundMode.Bundled, ActionsTabView.SoundMode.CustomFile]
                    titles: ["Bundled", "Custom File"]
                    value: page.soundMode
                    onPicked: mode => page.soundMode = mode
                }
                FileSelectionRow {
                    objectName: "soundFileRow"
                    visible: page.soundMode === ActionsTabView.SoundMode.CustomFile
                    placeholder: "No file selected"
                    value: page.config.soundFilePath
                    onActivated: soundDialog.open()
                }
                RowLayout {
                    visible: page.soundMode === ActionsTabView.SoundMode.Bundled
                    spacing: 8
                    Text {
                        text: "Default Sound"
                        font: Theme.body
                        color: JoltPalette.textPrimary
                    }
                    PopupPicker {
                        objectName: "soundPicker"
                        values: soundMenu.names.map((name, index) => index)
                        titles: soundMenu.names
                        value: page.selectedBundledSound
                        onPicked: index => page.selectedBundledSound = index
                    }
                }
                Text {
                    text: "Supported: mp3, m4a, wav, aiff, caf"
                    font: Theme.callout
                    color: JoltPalette.textMuted
                }
            }

            ActionInfoCard {
                title: "Panic Mode"
                symbol: "eye.slash.fill"
                description: "Hides all windows and mutes audio."
                status: "Ready"
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1
            }
            ActionInfoCard {
                title: "Show Desktop"
                symbol: "rectangle.on.rectangle"
                description: ViewText.showDesktopDescription
                status: "Ready"
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1
            }
            ActionInfoCard {
                title: "Capture Screenshot"
                symbol: "camera.fill"
                description: ViewText.screenshotDescription
                status: "No setup required"
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1
            }
            ActionInfoCard {
                title: "Lock Screen"
                symbol: "lock.fill"
                description: ViewText.lockScreenDescription
                status: "No setup required"
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1
            }

            SettingsCard {
                objectName: "openAppCard"
                title: "Open App"
                subtitle: "Launch or focus a selected application."
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1

                RowLayout {
                    Layout.fillWidth: true
                    StatusBadge { configured: page.config.openAppPath.length > 0 }
                    Item { Layout.fillWidth: true }
                }
                FileSelectionRow {
                    objectName: "appRow"
                    placeholder: "No app selected"
                    value: ViewText.applicationNameOf(page.config.openAppPath)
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

            SettingsCard {
                objectName: "shellScriptCard"
                title: "Shell Script"
                subtitle: "Run a local executable script on trigger."
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1

                RowLayout {
                    Layout.fillWidth: true
                    StatusBadge { configured: page.config.shellScriptPath.length > 0 }
                    Item { Layout.fillWidth: true }
                }
                FileSelectionRow {
                    objectName: "shellScriptRow"
                    placeholder: "No file selected"
                    value: page.config.shellScriptPath
                    onActivated: shellScriptDialog.open()
                }
                WarningLine { text: "Script must include execute permission, such as chmod +x." }
            }

            SettingsCard {
                objectName: "appleScriptCard"
                title: ViewText.scriptActionTitle
                subtitle: ViewText.scriptCardSubtitle
                fixedHeight: page.actionCardHeight
                Layout.preferredWidth: 1

                RowLayout {
                    Layout.fillWidth: true
                    StatusBadge {
                        configured: page.config.appleScriptSourceIsFile
                                    ? page.config.appleScriptFilePath.length > 0
                                    : page.config.appleScriptInlineText.length > 0
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    spacing: 8
                    Text {
                        text: "Source"
                        font: Theme.body
                        color: JoltPalette.textPrimary
                    }
                    SegmentedControl {
                        objectName: "appleScriptSource"
                        values: [true, false]
                        titles: ["File", "Inline text"]
                        value: page.config.appleScriptSourceIsFile
                        onPicked: isFile => page.viewModel.setAppleScriptSource(
                                      isFile, page.config.appleScriptFilePath,
                                      page.config.appleScriptInlineText)
                    }
                }
                FileSelectionRow {
                    objectName: "appleScriptRow"
                    visible: page.config.appleScriptSourceIsFile
                    placeholder: "No file selected"
                    value: page.config.appleScriptFilePath
                    onActivated: appleScriptDialog.open()
                }
                Rectangle {
                    visible: !page.config.appleScriptSourceIsFile
                    Layout.fillWidth: true
                    implicitHeight: Math.max(72, editor.implicitHeight)
                    radius: 8
                    color: JoltPalette.rowFill
                    border.width: 1
                    border.color: JoltPalette.hairline

                    TextArea {
                        id: editor
                        objectName: "inlineEditor"
                        anchors.fill: parent
                        padding: 8
                        background: null
                        color: JoltPalette.textPrimary
                        selectionColor: JoltPalette.accent
                        font: Theme.styled(Theme.callout, undefined, true)
                        wrapMode: TextEdit.Wrap
                        text: page.config.appleScriptInlineText
                        // Stored keystroke by keystroke.
                        onTextChanged: {
                            if (text !== page.config.appleScriptInlineText)
                                page.viewModel.setAppleScriptSource(
                                    false, page.config.appleScriptFilePath, text)
                        }
                    }
                }
                WarningLine { text: ViewText.appleScriptWarning }
            }
        }
    }
}
