pragma ComponentBehavior: Bound
import QtQuick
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

    // Black at 0.22, blurred 14 and 8 down, as a few widening layers: the window draws
    // with the software renderer, which has no blur.
    Repeater {
        model: 5
        delegate: Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 14 / 5
            x: -spread / 2
            y: 8 - spread / 2
            width: badge.size + spread
            height: badge.size + spread
            radius: badge.cornerRadius + spread / 2
            color: JoltPalette.shadowLayer
        }
    }

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: badge.cornerRadius
        color: JoltPalette.accent

        Image {
            id: image
            anchors.fill: parent
            source: ViewText.appIconUrl
            sourceSize.width: badge.size * 2
            sourceSize.height: badge.size * 2
            visible: badge.hasImage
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
