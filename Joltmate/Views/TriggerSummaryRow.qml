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
    // Enabled, but nothing will fire: detection is off, or its source cannot run.
    property bool paused: false
    property bool sourceMissing: false
    readonly property bool live: isEnabled && !paused && !sourceMissing

    // Read as one line with its badge: a plain Text is not in the accessible tree.
    Accessible.role: Accessible.Grouping
    Accessible.name: title
    Accessible.description: isEnabled ? detail : qsTr("Disabled")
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
            tone: row.live ? StatusIcon.Tone.Success
                  : row.isEnabled && row.sourceMissing ? StatusIcon.Tone.Warning : StatusIcon.Tone.Neutral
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
            // The state it is really in, not only its switch.
            text: !row.isEnabled ? qsTr("Off") : row.paused ? qsTr("Paused")
                  : row.sourceMissing ? qsTr("No sensor") : qsTr("On")
            tone: row.live ? BrandBadge.Tone.Success
                  : row.isEnabled && !row.paused && row.sourceMissing ? BrandBadge.Tone.Warning
                  : BrandBadge.Tone.Neutral
        }
    }
}
