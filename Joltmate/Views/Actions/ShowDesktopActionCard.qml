import QtQuick
import Joltmate.Views

// Show desktop needs no settings: what it does.
ActionInfoCard {
    objectName: "showDesktopCard"
    required property AppViewModel viewModel
    unavailable: viewModel.actionUnavailable("showDesktop")
    title: qsTr("Show Desktop")
    symbol: "rectangle.on.rectangle"
    description: ViewText.showDesktopDescription
    ready: true
    status: qsTr("Ready")
}
