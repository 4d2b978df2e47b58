import QtQuick
import Joltmate.Views

// A square action symbol tile.
IconTile {
    implicitWidth: 34
    implicitHeight: 34
    symbolSize: 18
}
