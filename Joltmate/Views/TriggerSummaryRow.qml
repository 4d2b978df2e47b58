import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// One trigger of the panel's summary: its symbol, name, action and On/Off badge.
Rectangle {
    id: row

    property string symbol
    property string title
    property string detail
    property bool isEnabled

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 20
    radius: 8
    color: JoltPalette.rowFill

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        StatusIcon {
            symbol: row.symbol
            tone: row.isEnabled ? StatusIcon.Tone.Success : StatusIcon.Tone.Neutral
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                objectName: "title"
                text: row.title
                font: Theme.styled(Theme.callout, Font.DemiBold)
                color: row.isEnabled ? "white" : JoltPalette.textMuted
            }
            Text {
                objectName: "detail"
                Layout.fillWidth: true
                text: row.isEnabled ? row.detail : qsTr("Disabled")
                font: Theme.caption
                color: JoltPalette.textMuted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        BrandBadge {
            objectName: "badge"
            text: row.isEnabled ? qsTr("On") : qsTr("Off")
            tone: row.isEnabled ? BrandBadge.Tone.Success : BrandBadge.Tone.Neutral
        }
    }
}
