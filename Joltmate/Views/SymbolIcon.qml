import QtQuick
import Joltmate.Views

// A symbol of the icon table, drawn as text so it takes the text colour it is given.
Text {
    property string symbol
    property int size: 13
    property bool bold: true

    text: Icons.glyph(symbol)
    font.family: Icons.family
    font.pixelSize: Math.round(size * 1.2)
    font.bold: bold
    color: JoltPalette.textPrimary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
