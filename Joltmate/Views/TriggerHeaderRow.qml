import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// A trigger card's top row: its symbol, "Try trigger" and the enable switch.
RowLayout {
    id: row

    property string symbol
    property bool isEnabled
    // The last try's outcome beside its button, for a few seconds; "" for none.
    property string feedback
    property bool feedbackFailed: false
    signal enabledToggled(bool enabled)
    signal tryTriggered()

    Layout.fillWidth: true

    IconTile {
        symbol: row.symbol
        symbolSize: 15
    }
    Text {
        objectName: "tryFeedback"
        Layout.fillWidth: true
        Layout.leftMargin: 8
        horizontalAlignment: Text.AlignRight
        visible: row.feedback.length > 0
        text: row.feedback
        font: Theme.callout
        color: row.feedbackFailed ? JoltPalette.dangerText : JoltPalette.successText
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        HoverHandler { id: feedbackHover }
        ToolTip.visible: feedbackHover.hovered && truncated
        ToolTip.text: text
    }
    Item { Layout.fillWidth: true; visible: row.feedback.length === 0 }
    ProminentButton {
        objectName: "tryButton"
        text: qsTr("Try trigger")
        symbol: "play.fill"
        onClicked: row.tryTriggered()
    }
    AccentSwitch {
        objectName: "enabledSwitch"
        Accessible.name: qsTr("Enabled")
        checked: row.isEnabled
        onToggled: row.enabledToggled(checked)
    }
}
