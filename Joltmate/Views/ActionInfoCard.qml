import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// A card describing an action that needs no settings.
SettingsCard {
    id: card

    property string symbol
    property string description
    property string status
    property bool ready: false
    // Why it cannot work in this session; "" when it can.
    property string unavailable: ""

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ActionIcon { symbol: card.symbol }
        BrandBadge {
            objectName: "statusBadge"
            text: card.unavailable.length > 0 ? qsTr("Not available here") : card.status
            tone: card.unavailable.length > 0 ? BrandBadge.Tone.Warning
                  : card.ready ? BrandBadge.Tone.Success : BrandBadge.Tone.Neutral
        }
        Item { Layout.fillWidth: true }
    }
    Text {
        Layout.fillWidth: true
        text: card.description
        font: Theme.body
        color: JoltPalette.textMuted
        wrapMode: Text.WordWrap
    }
    WarningLine {
        objectName: "unavailableReason"
        visible: card.unavailable.length > 0
        text: card.unavailable.charAt(0).toUpperCase() + card.unavailable.slice(1) + "."
    }
}
