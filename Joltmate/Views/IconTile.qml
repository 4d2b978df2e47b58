import QtQuick
import Joltmate.Views

// A symbol centred on a rounded accent-soft tile.
Rectangle {
    property string symbol
    property int symbolSize: 14
    property color symbolColor: "white"

    implicitWidth: 30
    implicitHeight: 30
    radius: 8
    color: JoltPalette.accentSoft

    SymbolIcon {
        anchors.centerIn: parent
        symbol: parent.symbol
        size: parent.symbolSize
        color: parent.symbolColor
    }
}
