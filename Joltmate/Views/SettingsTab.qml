pragma Singleton
import QtQuick

// The four tabs in order; raw values 0-3.
QtObject {
    enum Case { General = 0, Triggers = 1, Actions = 2, Logs = 3 }

    readonly property var titles: [qsTr("General"), qsTr("Triggers"), qsTr("Actions"), qsTr("Logs")]
    readonly property var symbols: ["gearshape.fill", "waveform.path.ecg", "bolt.fill", "text.page.fill"]
    readonly property int count: 4

    // The tab for a raw value; General for anything outside 0-3.
    function fromRaw(value) {
        return (Number.isInteger(value) && value >= 0 && value < count) ? value : SettingsTab.Case.General
    }
}
