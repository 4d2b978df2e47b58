import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Joltmate.Views

// A built-in sound or a custom file. The built-in sound menu loads its pick straight into
// the sound action and plays it once; a file goes through the coordinator.
SettingsCard {
    id: card
    objectName: "soundCard"
    title: qsTr("Play Sound")
    subtitle: qsTr("Play a bundled sound or a custom audio file.")

    enum SoundMode { Bundled, CustomFile }

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config
    property int soundMode: SoundActionCard.SoundMode.Bundled
    property int selectedBundledSound: -1
    property bool didAppear: false

    // Appearance: the sound list, the default sound in the menu, the input that matches
    // the stored path, and the preview armed 0.3 s later. The mode is set before the
    // selection so that a stored custom path replaces the menu before it could load.
    Component.onCompleted: {
        soundMenu.reload()
        soundMode = config.soundFilePath.length > 0 ? SoundActionCard.SoundMode.CustomFile
                                                     : SoundActionCard.SoundMode.Bundled
        selectedBundledSound = soundMenu.defaultIndex
        previewGate.start()
    }
    onSelectedBundledSoundChanged: {
        if (soundMode === SoundActionCard.SoundMode.Bundled && selectedBundledSound >= 0)
            soundMenu.choose(selectedBundledSound, didAppear)
    }

    // The file panel's confirmed choice.
    function soundFileChosen(path) {
        viewModel.setSoundFile(path)
        soundMode = SoundActionCard.SoundMode.CustomFile
    }

    Timer {
        id: previewGate
        objectName: "previewGate"
        interval: 300
        onTriggered: card.didAppear = true
    }
    SoundMenu {
        id: soundMenu
        viewModel: card.viewModel
    }
    FileDialog {
        id: soundDialog
        title: qsTr("Choose Sound File")
        nameFilters: [qsTr("Audio files (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)")]
        onAccepted: card.soundFileChosen(ViewText.localPath(selectedFile))
    }

    RowLayout {
        Layout.fillWidth: true
        ActionIcon { symbol: "speaker.wave.2.fill" }
        Item { Layout.fillWidth: true }
    }
    SegmentedControl {
        objectName: "soundSource"
        Accessible.name: qsTr("Sound Source")
        values: [SoundActionCard.SoundMode.Bundled, SoundActionCard.SoundMode.CustomFile]
        keys: ["Bundled", "Custom File"]
        titles: [qsTr("Bundled"), qsTr("Custom File")]
        value: card.soundMode
        onPicked: mode => card.soundMode = mode
    }
    FileSelectionRow {
        objectName: "soundFileRow"
        visible: card.soundMode === SoundActionCard.SoundMode.CustomFile
        placeholder: qsTr("No file selected")
        value: card.config.soundFilePath
        onActivated: soundDialog.open()
    }
    RowLayout {
        visible: card.soundMode === SoundActionCard.SoundMode.Bundled
        spacing: 8
        Text {
            text: qsTr("Default Sound")
            font: Theme.body
            color: JoltPalette.textPrimary
        }
        PopupPicker {
            objectName: "soundPicker"
            values: Array.from({ length: soundMenu.names.length }, (_, index) => index)
            titles: soundMenu.names
            value: card.selectedBundledSound
            onPicked: index => card.selectedBundledSound = index
        }
    }
    Text {
        text: qsTr("Supported: mp3, m4a, wav, aiff, caf")
        font: Theme.callout
        color: JoltPalette.textMuted
    }
}
