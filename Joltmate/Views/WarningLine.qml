import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// A warning symbol and one sentence in the danger colour; cut to maximumLineCount lines, the
// whole sentence on hover.
RowLayout {
    property string text
    property alias maximumLineCount: line.maximumLineCount

    Layout.fillWidth: true
    spacing: 6
    SymbolIcon {
        Layout.alignment: Qt.AlignTop
        symbol: "exclamationmark.triangle.fill"
        size: 12
        color: JoltPalette.dangerText
    }
    Text {
        id: line
        Layout.fillWidth: true
        text: parent.text
        // Read out like the badges: a plain Text is not in the accessible tree.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font: Theme.callout
        color: JoltPalette.dangerText
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && truncated
        ToolTip.text: text
        ToolTip.delay: 400
    }
}
