import QtQuick
import Joltmate.Views

// The screenshot action needs no settings: what it does.
ActionInfoCard {
    required property QtObject viewModel
    title: "Capture Screenshot"
    symbol: "camera.fill"
    description: ViewText.screenshotDescription
    status: "No setup required"
}
