import QtQuick
import Joltmate.Views

// A capsule text badge in one of four tones.
Rectangle {
    id: badge

    enum Tone { Neutral, Success, Warning, Danger }

    property string text
    property int tone: BrandBadge.Tone.Neutral

    readonly property color textColor: [JoltPalette.textMuted, JoltPalette.successText,
                                        JoltPalette.warningText, JoltPalette.dangerText][tone]
    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 10
    radius: height / 2
    color: [JoltPalette.neutralBadgeFill, JoltPalette.successFill, JoltPalette.warningFill,
            JoltPalette.dangerFill][tone]
    border.width: 1
    border.color: [JoltPalette.hairline, JoltPalette.successStroke, JoltPalette.warningStroke,
                   JoltPalette.dangerStroke][tone]
    // A state ("Needs setup", "Paused") a screen reader reads out; a plain Text is not in
    // Qt Quick's accessible tree.
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font: Theme.styled(Theme.caption, Font.Medium)
        color: badge.textColor
    }
}
