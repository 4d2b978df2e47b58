import QtQuick
import Joltmate.Views

// A symbol of the icon table, drawn as text so it takes the text colour it is given; the
// raised hand, which the icon font lacks, is Joltmate's own.
Item {
    id: icon

    property string symbol
    property int size: 13
    property bool bold: true
    property color color: JoltPalette.textPrimary
    readonly property bool isHand: symbol === "hand.raised.fill"

    implicitWidth: isHand ? hand.width : glyph.implicitWidth
    implicitHeight: isHand ? hand.height : glyph.implicitHeight

    Text {
        id: glyph
        anchors.centerIn: parent
        visible: !icon.isHand
        text: icon.isHand ? "" : Icons.glyph(icon.symbol)
        font.family: Icons.family
        font.pixelSize: Math.round(icon.size * 1.2)
        font.bold: icon.bold
        color: icon.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    HandSymbol {
        id: hand
        anchors.centerIn: parent
        visible: icon.isHand
        width: Math.round(icon.size * 1.2)
        height: width
        color: icon.color
    }
}
