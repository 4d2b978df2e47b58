import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The event, an arrow and the action it runs.
RowLayout {
    id: row

    property string eventTitle
    property string eventDetail
    property string actionTitle
    property string actionDetail

    Layout.fillWidth: true
    spacing: 10

    MappingNode {
        objectName: "eventNode"
        title: row.eventTitle
        detail: row.eventDetail
    }
    Rectangle {
        implicitWidth: 32
        implicitHeight: 32
        radius: 16
        color: JoltPalette.accentSoft
        SymbolIcon {
            anchors.centerIn: parent
            symbol: "arrow.right"
            size: 13
            color: JoltPalette.accentText
        }
    }
    MappingNode {
        objectName: "actionNode"
        title: row.actionTitle
        detail: row.actionDetail
    }
}
