import QtQuick
import Joltmate.Views

// The screenshot action needs no settings: what it does.
ActionInfoCard {
    required property AppViewModel viewModel
    title: qsTr("Capture Screenshot")
    symbol: "camera.fill"
    description: qsTr("Saves a screenshot of every display to your Desktop. Requires Screen Recording permission.")
    status: qsTr("No setup required")
}
