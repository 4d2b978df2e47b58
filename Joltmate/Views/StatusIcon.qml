import QtQuick
import Joltmate.Views

// A 28-point symbol tile in one of four tones.
Rectangle {
    id: tile

    enum Tone { Neutral, Success, Warning, Danger }

    property string symbol
    property int tone: StatusIcon.Tone.Neutral

    implicitWidth: 28
    implicitHeight: 28
    radius: 8
    color: [JoltPalette.rowFill, JoltPalette.successFill, JoltPalette.warningFill,
            JoltPalette.dangerFill][tone]
    border.width: 1
    border.color: [JoltPalette.hairline, JoltPalette.successStroke, JoltPalette.warningStroke,
                   JoltPalette.dangerStroke][tone]

    SymbolIcon {
        anchors.centerIn: parent
        symbol: tile.symbol
        size: 13
        bold: true
        color: [JoltPalette.textMuted, JoltPalette.successText, JoltPalette.warningText,
                JoltPalette.dangerText][tile.tone]
    }
}
