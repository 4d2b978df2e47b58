import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// Every button of the tray panel: a title and a symbol, full width, in one of three kinds.
Button {
    id: button

    enum Kind { Primary, Secondary, Quiet }

    property string symbol
    property int kind: MenuPanelButtonStyle.Kind.Primary

    Layout.fillWidth: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    font: Theme.styled(Theme.callout, Font.DemiBold)

    readonly property color labelColor: ["white", JoltPalette.accentText,
                                         JoltPalette.textMuted][kind]

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                size: 12
                color: button.labelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.labelColor
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: button.kind === MenuPanelButtonStyle.Kind.Primary
               ? (button.down ? JoltPalette.accentPressed : JoltPalette.accent)
               : button.kind === MenuPanelButtonStyle.Kind.Secondary
                 ? (button.down ? JoltPalette.accentStrong : JoltPalette.accentSoft)
                 : (button.down ? JoltPalette.panelButtonFillPressed : JoltPalette.panelButtonFill)
        border.width: 1
        border.color: button.kind === MenuPanelButtonStyle.Kind.Quiet ? JoltPalette.hairline
                                                                       : JoltPalette.accentStrong
    }
    Accessible.role: Accessible.Button
    Accessible.name: text

    FocusRing {}
}
