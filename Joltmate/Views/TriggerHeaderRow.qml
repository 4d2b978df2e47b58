import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// A trigger card's top row: its symbol, "Try trigger" and the enable switch.
RowLayout {
    id: row

    property string symbol
    property bool isEnabled
    signal enabledToggled(bool enabled)
    signal tryTriggered()

    Layout.fillWidth: true

    IconTile {
        symbol: row.symbol
        symbolSize: 15
    }
    Item { Layout.fillWidth: true }
    ProminentButton {
        objectName: "tryButton"
        text: qsTr("Try trigger")
        symbol: "play.fill"
        onClicked: row.tryTriggered()
    }
    AccentSwitch {
        objectName: "enabledSwitch"
        checked: row.isEnabled
        onToggled: row.enabledToggled(checked)
    }
}
