import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// "Panic mode is active" with its "Restore Windows" button, on the warning card: the tray
// panel's banner, and the settings window's when there is no tray to reach the panel from.
Rectangle {
    id: banner

    signal restoreRequested()

    Layout.fillWidth: true
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 24
    radius: 10
    color: JoltPalette.warningFill
    border.width: 1
    border.color: JoltPalette.warningStroke

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            StatusIcon {
                symbol: "eye.slash.fill"
                tone: StatusIcon.Tone.Warning
            }
            Text {
                objectName: "panicTitle"
                text: qsTr("Panic mode is active")
                font: Theme.styled(Theme.callout, Font.DemiBold)
                color: JoltPalette.warningText
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
        }
        MenuPanelButtonStyle {
            objectName: "restoreButton"
            text: qsTr("Restore Windows")
            symbol: "rectangle.stack.fill"
            kind: MenuPanelButtonStyle.Kind.Secondary
            onClicked: banner.restoreRequested()
        }
    }
}
