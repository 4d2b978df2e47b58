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

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ActionIcon { symbol: card.symbol }
        BrandBadge {
            objectName: "statusBadge"
            text: card.status
            tone: card.ready ? BrandBadge.Tone.Success : BrandBadge.Tone.Neutral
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
}
