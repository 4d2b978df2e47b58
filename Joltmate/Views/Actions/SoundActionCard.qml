import QtQuick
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
    // Set once the stored choice is shown: only the user's picks load a sound.
    property bool shown: false

    // Appearance: the sound list, the stored built-in sound (else the default) in the
    // menu, the input that matches the stored path, and the preview armed 0.3 s later.
    // Opening loads nothing: the sound action already holds what was chosen.
    Component.onCompleted: {
        soundMenu.reload()
        soundMode = config.soundFilePath.length > 0 ? SoundActionCard.SoundMode.CustomFile
                                                     : SoundActionCard.SoundMode.Bundled
        selectedBundledSound = soundMenu.storedIndex()
        shown = true
        previewGate.start()
    }
    onSelectedBundledSoundChanged: {
        if (shown && soundMode === SoundActionCard.SoundMode.Bundled && selectedBundledSound >= 0)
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
    DesktopFileDialog {
        id: soundDialog
        viewModel: card.viewModel
        title: qsTr("Choose Sound File")
        nameFilters: [qsTr("Audio files (*.mp3 *.m4a *.wav *.aiff *.aif *.caf)")]
        folder: card.config.soundFilePath
        onChosen: path => card.soundFileChosen(path)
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
            Accessible.name: qsTr("Default Sound")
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
