import QtQuick
import Joltmate.Views

// Show desktop needs no settings: what it does.
ActionInfoCard {
    required property AppViewModel viewModel
    title: qsTr("Show Desktop")
    symbol: "rectangle.on.rectangle"
    description: ViewText.showDesktopDescription
    ready: true
    status: qsTr("Ready")
}
