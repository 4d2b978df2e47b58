import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// A filled accent button at the small control size, with a leading symbol.
Button {
    id: control

    property string symbol

    font: Theme.callout
    padding: 4
    leftPadding: 9
    rightPadding: 9
    contentItem: RowLayout {
        spacing: 5
        SymbolIcon {
            visible: control.symbol.length > 0
            symbol: control.symbol
            size: 10
            color: "white"
        }
        Text {
            text: control.text
            font: control.font
            color: "white"
        }
    }
    background: Rectangle {
        implicitHeight: 22
        radius: 6
        color: control.down ? JoltPalette.accentPressed : JoltPalette.accent
    }
    Accessible.role: Accessible.Button
    Accessible.name: text

    FocusRing {}
}
