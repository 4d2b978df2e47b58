import Joltmate.Views
import QtQuick
import QtQuick.Layouts

// A titled card around any content; exactly fixedHeight tall when that is set (> 0),
// else as tall as its content.
Rectangle {
    id: card

    property string title
    property string subtitle
    property real fixedHeight: -1
    // The content stretches to the card's height (set by the parent) instead of sitting
    // at the top.
    property bool fillsHeight: false
    default property alias content: body.data

    implicitHeight: fixedHeight > 0 ? fixedHeight : column.implicitHeight + 32
    Layout.fillWidth: true
    Layout.minimumHeight: fixedHeight > 0 ? fixedHeight : -1
    Layout.maximumHeight: fixedHeight > 0 ? fixedHeight : Infinity
    Layout.preferredHeight: implicitHeight
    radius: 10
    color: JoltPalette.cardFill
    border.color: JoltPalette.hairline
    border.width: 1
    clip: fixedHeight > 0
    // A screen reader names the card as focus enters it: "Shell Script" before "Choose...".
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        // A height, not a bottom anchor: an anchor taken away leaves its last height behind.
        height: card.fillsHeight ? card.height - 32 : implicitHeight
        spacing: 14

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true

            Text {
                text: card.title
                font: Theme.styled(Theme.headline, Font.Bold)
                color: JoltPalette.textPrimary
            }
            Text {
                visible: card.subtitle.length > 0
                text: card.subtitle
                font: Theme.callout
                color: JoltPalette.textMuted
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: card.fillsHeight
            spacing: 14
        }
    }
}
