import QtQuick
import Joltmate.Views

// Show desktop needs no settings: what it does.
ActionInfoCard {
    required property QtObject viewModel
    title: "Show Desktop"
    symbol: "rectangle.on.rectangle"
    description: ViewText.showDesktopDescription
    status: "Ready"
}
