import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// A warning symbol and one sentence in the danger colour.
RowLayout {
    property string text

    Layout.fillWidth: true
    spacing: 6
    SymbolIcon {
        Layout.alignment: Qt.AlignTop
        symbol: "exclamationmark.triangle.fill"
        size: 12
        color: JoltPalette.dangerText
    }
    Text {
        Layout.fillWidth: true
        text: parent.text
        font: Theme.callout
        color: JoltPalette.dangerText
        wrapMode: Text.WordWrap
    }
}
