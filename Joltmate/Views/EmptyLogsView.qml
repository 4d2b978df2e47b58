import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// What the Logs tab shows while the log is empty, centred in its frame.
Item {
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width, 360)
        spacing: 10

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            symbol: "text.page.fill"
            size: 36
            color: JoltPalette.textMuted
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("No logs yet")
            font: Theme.styled(Theme.title3, Font.Bold)
            color: JoltPalette.textPrimary
        }
        Text {
            Layout.fillWidth: true
            text: ViewText.emptyLogsExplanation
            font: Theme.callout
            color: JoltPalette.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
