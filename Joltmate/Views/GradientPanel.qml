import QtQuick
import Joltmate.Views

// A rounded panel filled with a linear gradient from its top-leading to its
// bottom-trailing corner, outlined with the hairline colour.
Item {
    id: panel

    property color startColor
    property color endColor
    property real radius: 12

    Canvas {
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const gradient = ctx.createLinearGradient(0, 0, width, height)
            gradient.addColorStop(0, panel.startColor)
            gradient.addColorStop(1, panel.endColor)
            ctx.beginPath()
            ctx.roundedRect(0.5, 0.5, width - 1, height - 1, panel.radius, panel.radius)
            ctx.fillStyle = gradient
            ctx.fill()
            ctx.lineWidth = 1
            ctx.strokeStyle = JoltPalette.hairline
            ctx.stroke()
        }
    }
}
