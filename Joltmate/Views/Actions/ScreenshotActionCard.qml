import QtQuick
import Joltmate.Views

// The screenshot action needs no settings: what it does.
ActionInfoCard {
    required property AppViewModel viewModel
    title: qsTr("Capture Screenshot")
    symbol: "camera.fill"
    description: ViewText.screenshotDescription
    status: qsTr("No setup required")
}
