import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// A horizontal hairline.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: JoltPalette.hairline
}
