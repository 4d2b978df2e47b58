import QtQuick
import Qt5Compat.GraphicalEffects
import Joltmate.Views

// The application's icon as a soft-cornered tile; the hand symbol on the accent colour
// when no icon is installed.
Item {
    id: badge

    property real size: 44
    readonly property real cornerRadius: Math.max(size * 0.18, 8)
    readonly property bool hasImage: image.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    DropShadow {
        anchors.fill: tile
        source: tile
        color: Qt.rgba(0, 0, 0, 0.22)
        radius: 14
        samples: 29
        horizontalOffset: 0
        verticalOffset: 8
    }

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: badge.cornerRadius
        color: JoltPalette.accent
        clip: true

        Image {
            id: image
            anchors.fill: parent
            source: ViewText.appIconUrl
            sourceSize.width: badge.size * 2
            sourceSize.height: badge.size * 2
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            visible: badge.hasImage
            source: image
            maskSource: Rectangle {
                width: badge.size
                height: badge.size
                radius: badge.cornerRadius
            }
        }
        SymbolIcon {
            anchors.centerIn: parent
            visible: !badge.hasImage
            symbol: "hand.raised.fill"
            size: badge.size * 0.5
            color: "white"
        }
    }
}
